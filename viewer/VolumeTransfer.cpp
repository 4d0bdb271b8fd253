#include "viewer/VolumeTransfer.h"
#include "viewer/VboVolume.h"

#include "model/HugePages.h"
#include "model/OctreeNode.h"
#include "model/PlacedMesh.h"
#include "model/zoltVolume.h"
#include "slicer/zoltDataStorage.h"

#include <QElapsedTimer>
#include <algorithm>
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

void rebuildMaterialShells(zoltVolume& model)
{
    const size_t m = model.materials.size();
    if (m <= 1)
        return;
    const int32_t faceCount = static_cast<int32_t>(model.faces.size());
    std::vector<zoltVolume> parts;
    parts.reserve(m);
    int32_t begin = 0;
    for (size_t k = 0; k < m; ++k) {
        // A face end out of order or past the table names no faces beyond it.
        const int32_t end = std::max(begin, std::min(model.materials[k].faceEnd, faceCount));
        std::vector<int32_t> faces;
        faces.reserve(size_t(end - begin));
        for (int32_t f = begin; f < end; ++f)
            faces.push_back(f);
        parts.push_back(model.getPart(faces, static_cast<int32_t>(k)));
        zoltVolume& part = parts.back();
        part.converting_PLY_STL_PLY();
        part.materials.resize(1);
        part.materials[0].faceEnd = static_cast<int32_t>(part.faces.size());
        begin = end;
    }
    model = parts[0];
    for (size_t k = 1; k < m; ++k)
        model.merging(parts[k]);
    model.init();
}
