#pragma once
// The plate: the models on the build plate, the support grid over all of
// them, the first layer's skirt and raft outlines and the combined bounds.
#include <list>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Polygons.h"
#include "model/zoltVolume.h"
#include "slicer/SupportStorage.h"

class zoltDataStorage {
public:
    zoltDataStorage() = default;
    zoltDataStorage(const zoltDataStorage&) = delete;
    zoltDataStorage& operator=(const zoltDataStorage&) = delete;

    int layerCount = 0;
    // A list, so adding or removing a model never moves the others: their
    // display instances point back at them.
    std::list<zoltVolume> volumes;
    SupportStorage support;
    engine::Polygons skirt;
    engine::Polygons raftOutline;
    engine::Polygons wipeTower;
    ClipperLib::IntPoint wipePoint{0, 0};
    std::vector<engine::Polygons> oozeShield;
    Point3 modelSize{0, 0, 0};
    Point3 modelMin{0, 0, 0};
    Point3 modelMax{0, 0, 0};
    bool supportChanged = false;

    // Drops the results of the last run that live here (not the models' layers).
    void clear();
    // Drops those results and marks every model changed, so the next run
    // redoes all of its work: what a stopped or failed run leaves.
    void dropResults();
    bool deleteVolume(int i);
    bool deleteVolumeAll();
    // Carries display transforms into supportChanged and refreshes all bounds.
    void updateDataChange();
    Point3 max();
    Point3 min();
    // Index walk over a ring of the models plus one end position: -1 and
    // count give null, -2 the last model, larger indices wrap.
    zoltVolume* getVolume(int i);
    // All models as one ASCII STL file, written whole or not at all.
    bool saveModelSTL_ascii(const char* path);

private:
    std::list<zoltVolume>::iterator walk(int i);
};
