#pragma once
// Colour bytes of the picking buffer: red the model index's low byte, green
// the material part, blue 1 + the index's high byte. The background clears to
// blue 0, so blue alone tells a model pixel from empty space, and an index
// above 255 never reads back as a smaller one.
#include <array>
#include <cstdint>

struct PickedModel {
    bool hit = false;
    int index = -1;
    int part = -1;
};

inline std::array<uint8_t, 3> pickingColor(int modelIndex, int part)
{
    return {uint8_t(modelIndex & 0xff), uint8_t(part & 0xff), uint8_t(1 + ((modelIndex >> 8) & 0xff))};
}

// Models beyond the last encodable index share its colours; a plate that full is
// far past anything a printer can take.
constexpr int maxPickableModels = 255 * 256;

inline PickedModel decodePickingColor(const unsigned char pixel[3])
{
    PickedModel m;
    if (pixel[2] == 0)
        return m;
    m.hit = true;
    m.index = (int(pixel[2]) - 1) * 256 + int(pixel[0]);
    m.part = int(pixel[1]);
    return m;
}
