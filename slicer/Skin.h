#pragma once
// Skin (solid top and bottom areas, thin gaps between the outer walls) and
// sparse-infill areas of one layer of one model.
#include <atomic>
#include <vector>

#include "engine/SliceLayer.h"
#include "engine/StopLook.h"

class zoltVolume;

namespace engine {

// Both read the walls of the neighbouring layers (layerNr - downSkinCount,
// layerNr + upSkinCount, layerNr - 1) and write only layer layerNr, so
// different layers may be done at the same time.
void generateSkins(int layerNr, zoltVolume* model, int extrusionWidth, int downSkinCount, int upSkinCount,
                   int infillOverlap);
void generateSparse(int layerNr, zoltVolume* model, int extrusionWidth, int downSkinCount, int upSkinCount);

// The same on a bare layer list, for callers that hold no model record.
void generateSkins(int layerNr, std::vector<SliceLayer>& layers, int extrusionWidth, int downSkinCount,
                   int upSkinCount, int infillOverlap);
void generateSparse(int layerNr, std::vector<SliceLayer>& layers, int extrusionWidth, int downSkinCount,
                    int upSkinCount);
// Both of the above on one layer, with the work they share done once; a set
// stop flag ends it between parts.
void generateSkinsAndSparse(int layerNr, std::vector<SliceLayer>& layers, int extrusionWidth, int downSkinCount,
                            int upSkinCount, int infillOverlap, const Stop& stop = {});

} // namespace engine
