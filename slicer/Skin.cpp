#include "slicer/Skin.h"

#include <atomic>
#include <cmath>
#include <memory>

#include "engine/BridgeDirection.h"
#include "engine/PartBoxIndex.h"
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

// The neighbouring layers a layer's skin and sparse areas read, each with an
// index of its parts' boxes; null where the layer lies outside the model.
struct Neighbour {
    const SliceLayer* layer = nullptr;
    std::unique_ptr<PartBoxIndex> index;

    Neighbour(const std::vector<SliceLayer>& layers, int n)
    {
        if (n < 0 || n >= int(layers.size()))
            return;
        layer = &layers[size_t(n)];
        index = std::make_unique<PartBoxIndex>(*layer);
    }
};

// Subtracts what the given wall (by index from the last) of every part of
// `other` that overlaps `part` covers. Parts kept without walls cover nothing.
void subtractNeighbourWalls(Polygons& area, const SliceLayerPart& part, const Neighbour& other, bool secondToLast)
{
    std::vector<int> near;
    other.index->overlapping(part.boundingBox, near);
    for (int k : near) {
        const SliceLayerPart& q = other.layer->parts[size_t(k)];
        if (q.insets.empty())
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
struct Neighbours {
    Neighbour down, up, below;
    Neighbours(const std::vector<SliceLayer>& layers, int layerNr, int downSkinCount, int upSkinCount)
        : down(layers, layerNr - downSkinCount), up(layers, layerNr + upSkinCount), below(layers, layerNr - 1)
    {
    }
};

void skinsOfPart(SliceLayerPart& part, const Polygons& inner, int layerNr, const Neighbours& near, int w,
                 int infillOverlap)
{
    const double minArea = kTwoPi * (w / 1000.0) * (w / 1000.0) * kSkinAreaFactor;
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
    if (near.down.layer)
        subtractNeighbourWalls(down, part, near.down, false);
    if (near.up.layer)
        subtractNeighbourWalls(up, part, near.up, false);

    part.skinOutline = up.unionWith(down);
    dropSmallPolygons(part.skinOutline, minArea);
    part.skinParts = part.skinOutline.splitIntoParts(false);
    part.bridgeAngles.assign(part.skinParts.size(), -1);
    if (layerNr > 0 && near.below.layer) {
        for (size_t n = 0; n < part.skinParts.size(); ++n)
            part.bridgeAngles[n] = bridgeAngle(part.skinParts[n], near.below.layer, *near.below.index);
    }
}

void sparseOfPart(SliceLayerPart& part, const Polygons& inner, const Neighbours& near)
{
    Polygons down = inner;
    Polygons up = inner;
    if (near.down.layer)
        subtractNeighbourWalls(down, part, near.down, true);
    if (near.up.layer)
        subtractNeighbourWalls(up, part, near.up, true);

    Polygons solid = up.unionWith(down);
    dropSmallPolygons(solid, kSparseMinArea);
    part.sparseOutline = inner.difference(solid);
}

// Skin and/or sparse area of every part of the layer; parts kept without
// walls have nothing inside their walls to fill.
void fillLayer(int layerNr, std::vector<SliceLayer>& layers, int w, int downSkinCount, int upSkinCount,
               int infillOverlap, bool skins, bool sparse, const Stop& stop)
{
    const Neighbours near(layers, layerNr, downSkinCount, upSkinCount);
    for (SliceLayerPart& part : layers[size_t(layerNr)].parts) {
        // A stopped run is thrown away: the parts left are never read.
        if (stop.requested("part"))
            return;
        stop.began("part");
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
            skinsOfPart(part, inner, layerNr, near, w, infillOverlap);
        if (sparse)
            sparseOfPart(part, inner, near);
    }
}

} // namespace

void generateSkins(int layerNr, std::vector<SliceLayer>& layers, int w, int downSkinCount, int upSkinCount,
                   int infillOverlap)
{
    fillLayer(layerNr, layers, w, downSkinCount, upSkinCount, infillOverlap, true, false, {});
}

void generateSparse(int layerNr, std::vector<SliceLayer>& layers, int w, int downSkinCount, int upSkinCount)
{
    fillLayer(layerNr, layers, w, downSkinCount, upSkinCount, 0, false, true, {});
}

void generateSkinsAndSparse(int layerNr, std::vector<SliceLayer>& layers, int w, int downSkinCount, int upSkinCount,
                            int infillOverlap, const Stop& stop)
{
    // A part's skin reads only walls, so both may be made part by part.
    fillLayer(layerNr, layers, w, downSkinCount, upSkinCount, infillOverlap, true, true, stop);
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
