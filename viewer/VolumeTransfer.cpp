#include "viewer/VolumeTransfer.h"
#include "viewer/VboVolume.h"

#include "model/HugePages.h"
#include "model/OctreeNode.h"
#include "model/PlacedMesh.h"
#include "model/zoltVolume.h"
#include "slicer/zoltDataStorage.h"

#include <QElapsedTimer>
#include <algorithm>
#include <deque>
#include <cstdio>
#include <limits>
#include <vector>

int64_t transferDisplayToMesh(zoltVolume& model)
{
    const VboVolume& display = *model.vbo;
    const std::vector<QVector3D> scaled = display.getPtsAfterScale_fromParent();
    const int64_t count = int64_t(std::min(scaled.size(), model.vertices.size()));
    std::vector<FPoint3>& world = model.worldPoints;
    reserveHuge(world, model.vertices.size(), count >= VboVolume::kParallelFrom);
    world.resize(model.vertices.size());
    std::fill(world.begin() + count, world.end(), FPoint3(0.0, 0.0, 0.0));

    const qglviewer::Quaternion turn = display.getFrame().orientation();
    const qglviewer::Vec position = display.getFrame().position();
    const bool parallel = count >= VboVolume::kParallelFrom;
#pragma omp parallel for schedule(static) if (parallel)
    for (int64_t j = 0; j < count; ++j) {
        const QVector3D& p = scaled[size_t(j)];
        const qglviewer::Vec w = turn.rotate(qglviewer::Vec(double(p.x()), double(p.y()), double(p.z()))) + position;
        world[size_t(j)] = FPoint3(w.x, w.y, w.z);
    }
    return meshFromWorldPoints(model, count);
}

bool transferPlate(zoltDataStorage& plate, const std::function<bool()>& stopped)
{
    QElapsedTimer timer;
    timer.start();
    for (zoltVolume& model : plate.volumes) {
        if (stopped && stopped())
            return false;
        transferDisplayToMesh(model);
    }
    plate.updateDataChange();
    std::printf("time for update_VBO_to_Volume_All() : %d ms\n", int(timer.elapsed()));
    return true;
}

bool modelsOverlap(const std::list<zoltVolume>& models, const std::function<bool()>& stopped)
{
    if (models.size() < 2)
        return false;
    QElapsedTimer timer;
    timer.start();
    OctreeNode root;
    bool overlap = false;
    if (root.setModels_maxError(models, 1.0, true)) {
        if (!root.buildTree(stopped))
            return false;
        root.getCriticalNodes();
        overlap = !root.criticalNodes.empty();
    }
    std::printf("overlap checking time : %d ms\n", int(timer.elapsed()));
    return overlap;
}

bool rebuildMaterialShells(zoltVolume& model, const std::function<bool(double)>& keepGoing)
{
    const size_t m = model.materials.size();
    if (m <= 1)
        return true;
    const int32_t faceCount = static_cast<int32_t>(model.faces.size());
    // A queue: each part goes as soon as it is joined, so that freeing them
    // is spread over the rebuild's steps, not done all at once at its end.
    std::deque<zoltVolume> parts;
    // One index map for every part: a map of the whole model per part costs
    // the square of the count for an object of many small volumes.
    std::vector<int32_t> scratch;
    size_t vertices = 0, faces = 0;
    int32_t begin = 0;
    for (size_t k = 0; k < m; ++k) {
        // A face end out of order or past the table names no faces beyond it.
        const int32_t end = std::max(begin, std::min(model.materials[k].faceEnd, faceCount));
        std::vector<int32_t> list;
        list.reserve(size_t(end - begin));
        for (int32_t f = begin; f < end; ++f)
            list.push_back(f);
        parts.push_back(model.getPart(list, static_cast<int32_t>(k), scratch));
        zoltVolume& part = parts.back();
        part.converting_PLY_STL_PLY();
        part.materials.resize(1);
        part.materials[0].faceEnd = static_cast<int32_t>(part.faces.size());
        vertices += part.vertices.size();
        faces += part.faces.size();
        begin = end;
        if (keepGoing && !keepGoing(0.5 * double(k + 1) / double(m)))
            return false;
    }
    zoltVolume whole = std::move(parts.front());
    parts.pop_front();
    // Room for all of it at once: each merge would otherwise grow the tables
    // by exactly its part, copying everything merged before.
    whole.vertices.reserve(vertices);
    whole.faces.reserve(faces);
    whole.materials.reserve(m);
    // Bound once at the end: binding after each part walks every point
    // merged so far, the square of the part count.
    for (size_t k = 1; k < m; ++k) {
        whole.appendShell(parts.front());
        parts.pop_front();
        if (keepGoing && !keepGoing(0.5 + 0.5 * double(k + 1) / double(m)))
            return false;
    }
    model = std::move(whole);
    model.init();
    return true;
}
