#pragma once
// Hand editor of the support grid. For now it only keeps the grid and the
// edit height; the brush comes later.
class SupportStorage;

class SupportEditor {
public:
    void setZ(SupportStorage* grid, int height)
    {
        storage = grid;
        z = height;
    }
    int getZ() const { return z; }

private:
    SupportStorage* storage = nullptr;
    int z = 0;
};
