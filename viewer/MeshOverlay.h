#pragma once
// A colour overlay drawn over one model in the normal view (the thickness and
// overhang analysis). Set on the view while it should show; the view draws it
// in front of the model's surface and fills that model light grey.
class zoltVolume;

class MeshOverlay {
public:
    virtual ~MeshOverlay() = default;
    virtual bool coversModel(const zoltVolume* model) const = 0;
    // Called inside the view's drawing with its context current; leaves the GL state as it found it.
    virtual void drawOverlay(const zoltVolume* model) = 0;
};
