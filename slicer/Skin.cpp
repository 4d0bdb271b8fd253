#include "slicer/Skin.h"

#include <cmath>

#include "engine/BridgeDirection.h"
#include "model/zoltVolume.h"

namespace engine {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kSkinAreaFactor = 0.3;
constexpr double kSparseMinArea = 3.0; // mm2

// Removes every polygon (hole or outline) whose area is below minArea mm2.
void dropSmallPolygons(Polygons& polygons, double minArea)
{
    for (uint32_t i = 0; i < polygons.size();) {
        if (std::fabs(polygons[i].area()) / 1000000.0 < minArea)
            polygons.remove(i);
        else
            ++i;
    }
}

// Subtracts what the given wall (by index from the last) of every part of
// `other` that overlaps `part` covers. Parts kept without walls cover nothing.
void subtractNeighbourWalls(Polygons& area, const SliceLayerPart& part, const SliceLayer& other, bool secondToLast)
{
    for (const SliceLayerPart& q : other.parts) {
        if (q.insets.empty() || !part.boundingBox.overlaps(q.boundingBox))
            continue;
        const size_t n = q.insets.size();
        const Polygons& wall = (secondToLast && n > 1) ? q.insets[n - 2] : q.insets[n - 1];
        area = area.difference(wall);
    }
}

} // namespace

namespace {

// inner is the part's last wall shrunk by half the width, where both the skin
// and the sparse area start.
void skinsOfPart(SliceLayerPart& part, const Polygons& inner, int layerNr, std::vector<SliceLayer>& layers, int w,
                 int downSkinCount, int upSkinCount, int infillOverlap)
{
    const double minArea = kTwoPi * (w / 1000.0) * (w / 1000.0) * kSkinAreaFactor;
    const int layerCount = int(layers.size());
    Polygons up = inner;
    Polygons down = inner;
    if (part.insets.size() > 1) {
        // Gaps too thin for another wall loop are filled as skin.
        const Polygons thin = part.insets[0]
                                  .offset((-w) / 2 - (w * infillOverlap) / 100, ClipperLib::jtMiter)
                                  .difference(part.insets[1].offset((w * 6) / 10, ClipperLib::jtMiter));
        up.add(thin);
        down.add(thin);
    }
    if (layerNr - downSkinCount >= 0)
        subtractNeighbourWalls(down, part, layers[size_t(layerNr - downSkinCount)], false);
    if (layerNr + upSkinCount < layerCount)
        subtractNeighbourWalls(up, part, layers[size_t(layerNr + upSkinCount)], false);

    part.skinOutline = up.unionWith(down);
    dropSmallPolygons(part.skinOutline, minArea);
    part.skinParts = part.skinOutline.splitIntoParts(false);
    part.bridgeAngles.assign(part.skinParts.size(), -1);
    if (layerNr > 0) {
        for (size_t n = 0; n < part.skinParts.size(); ++n)
            part.bridgeAngles[n] = bridgeAngle(part.skinParts[n], &layers[size_t(layerNr - 1)]);
    }
}

void sparseOfPart(SliceLayerPart& part, const Polygons& inner, int layerNr, std::vector<SliceLayer>& layers,
                  int downSkinCount, int upSkinCount)
{
    const int layerCount = int(layers.size());
    Polygons down = inner;
    Polygons up = inner;
    if (layerNr - downSkinCount >= 0)
        subtractNeighbourWalls(down, part, layers[size_t(layerNr - downSkinCount)], true);
    if (layerNr + upSkinCount < layerCount)
        subtractNeighbourWalls(up, part, layers[size_t(layerNr + upSkinCount)], true);

    Polygons solid = up.unionWith(down);
    dropSmallPolygons(solid, kSparseMinArea);
    part.sparseOutline = inner.difference(solid);
}

// Skin and/or sparse area of every part of the layer; parts kept without
// walls have nothing inside their walls to fill.
void fillLayer(int layerNr, std::vector<SliceLayer>& layers, int w, int downSkinCount, int upSkinCount,
               int infillOverlap, bool skins, bool sparse)
{
    for (SliceLayerPart& part : layers[size_t(layerNr)].parts) {
        if (skins) {
            part.skinOutline.clear();
            part.skinParts.clear();
            part.bridgeAngles.clear();
        }
        if (sparse)
            part.sparseOutline.clear();
        if (part.insets.empty())
            continue;
        // Skin and sparse area both start from the shrunk last wall.
        const Polygons inner = part.insets.back().offset((-w) / 2, ClipperLib::jtMiter);
        if (skins)
            skinsOfPart(part, inner, layerNr, layers, w, downSkinCount, upSkinCount, infillOverlap);
        if (sparse)
            sparseOfPart(part, inner, layerNr, layers, downSkinCount, upSkinCount);
    }
}

} // namespace

void generateSkins(int layerNr, std::vector<SliceLayer>& layers, int w, int downSkinCount, int upSkinCount,
                   int infillOverlap)
{
    fillLayer(layerNr, layers, w, downSkinCount, upSkinCount, infillOverlap, true, false);
}

void generateSparse(int layerNr, std::vector<SliceLayer>& layers, int w, int downSkinCount, int upSkinCount)
{
    fillLayer(layerNr, layers, w, downSkinCount, upSkinCount, 0, false, true);
}

void generateSkinsAndSparse(int layerNr, std::vector<SliceLayer>& layers, int w, int downSkinCount, int upSkinCount,
                            int infillOverlap)
{
    // A part's skin reads only walls, so both may be made part by part.
    fillLayer(layerNr, layers, w, downSkinCount, upSkinCount, infillOverlap, true, true);
}

void generateSkins(int layerNr, zoltVolume* model, int extrusionWidth, int downSkinCount, int upSkinCount,
                   int infillOverlap)
{
    generateSkins(layerNr, model->layers, extrusionWidth, downSkinCount, upSkinCount, infillOverlap);
}

void generateSparse(int layerNr, zoltVolume* model, int extrusionWidth, int downSkinCount, int upSkinCount)
{
    generateSparse(layerNr, model->layers, extrusionWidth, downSkinCount, upSkinCount);
}

} // namespace engine
