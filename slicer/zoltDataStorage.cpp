/*
 * Keeps the plate's list of models and what is derived from all of them together: the combined
 * bounds, the support-changed flag and the shared results of the last run. Lookup and deletion go
 * through one index walk, so they treat unusual indices alike. Removing a model drops the shared
 * results at once, whereas a moved or altered model only raises the flag in the update step, which
 * has to refresh each model's own corners before combining them. The STL export only reads the
 * models.
 */
#include "slicer/zoltDataStorage.h"

#include <QString>
#include <algorithm>
#include <cstdio>
#include <string>

#include "model/StlWriter.h"
#include "profiles/SafeFileWriter.h"

std::list<zoltVolume>::iterator zoltDataStorage::walk(int i)
{
    // The ring has the models and one end position; stepping |i| times is
    // the same as one step of i modulo the ring's length.
    const int64_t ring = int64_t(volumes.size()) + 1;
    // In C++ the remainder of a negative number is never positive, so the ring is added and a
    // second remainder taken. With 3 models the ring is 4: -2 gives 2, the last model, -1 gives 3,
    // the end position, and 4 gives 0, the first model. With no models the ring is 1 and every
    // index lands on the end.
    const int64_t position = ((int64_t(i) % ring) + ring) % ring;
    if (position == ring - 1)
        return volumes.end();
    auto it = volumes.begin();
    std::advance(it, position);
    return it;
}

zoltVolume* zoltDataStorage::getVolume(int i)
{
    auto it = walk(i);
    return it == volumes.end() ? nullptr : &*it;
}

void zoltDataStorage::clear()
{
    support.clear();
    skirt.clear();
    raftOutline.clear();
    oozeShield.clear();
    wipeTower.clear();
}

void zoltDataStorage::dropResults()
{
    clear();
    // These marks make the next updateDataChange() raise supportChanged even if no model was
    // moved.
    for (zoltVolume& model : volumes)
        model.modified = true;
}

bool zoltDataStorage::deleteVolume(int i)
{
    auto it = walk(i);
    if (it == volumes.end())
        return false;
    volumes.erase(it);
    supportChanged = true;
    clear();
    return true;
}

bool zoltDataStorage::deleteVolumeAll()
{
    volumes.clear();
    supportChanged = true;
    clear();
    return true;
}

void zoltDataStorage::updateDataChange()
{
    for (zoltVolume& model : volumes) {
        VolumeDisplay& display = model.vbo.get();
        if (display.isTranslated() || display.isRotated() || display.isScaled())
            model.modified = true;
        model.max();
        model.min();
        // The mark is spent here together with the display's transform flags, so one move is not
        // counted again by the next call. supportChanged stays raised.
        if (model.modified) {
            supportChanged = true;
            model.modified = false;
            display.clearTransformFlags();
        }
    }
    max();
    min();
    modelSize = modelMax - modelMin;
}

namespace {

// Component-wise pick over the models' stored corners, starting from the first.
template <typename Corner, typename Pick>
bool combineCorners(const std::list<zoltVolume>& volumes, Corner corner, Pick pick, Point3& out)
{
    // With no models the output is left alone, so modelMax and modelMin keep their last values.
    if (volumes.empty())
        return false;
    Point3 m = corner(volumes.front());
    for (const zoltVolume& model : volumes) {
        const Point3& c = corner(model);
        m = Point3(pick(m.x, c.x), pick(m.y, c.y), pick(m.z, c.z));
    }
    out = m;
    return true;
}

} // namespace

Point3 zoltDataStorage::max()
{
    combineCorners(
        volumes, [](const zoltVolume& v) { return v.maxPoint; },
        [](int32_t a, int32_t b) { return std::max(a, b); }, modelMax);
    return modelMax;
}

Point3 zoltDataStorage::min()
{
    combineCorners(
        volumes, [](const zoltVolume& v) { return v.minPoint; },
        [](int32_t a, int32_t b) { return std::min(a, b); }, modelMin);
    return modelMin;
}

bool zoltDataStorage::saveModelSTL_ascii(const char* path)
{
    const std::string name = path ? path : "";
    SafeFileWriter file(QString::fromLocal8Bit(name.c_str()));
    // A null path has become an empty name by now and is refused before open() is tried.
    if (name.empty() || !file.open()) {
        std::fprintf(stderr, "cannot open %s for writing\n", name.c_str());
        return false;
    }
    std::string text;
    stlwriter::appendSolidBegin(text, name);
    const int64_t flushAt = 1 << 20;
    for (const zoltVolume& model : volumes) {
        const int64_t vertexCount = int64_t(model.vertices.size());
        for (const VolumeFace& face : model.faces) {
            const int32_t* v = face.vertexIndex;
            // A face that points outside the vertex table is left out and the export goes on with
            // the next one.
            if (v[0] < 0 || v[1] < 0 || v[2] < 0 || v[0] >= vertexCount || v[1] >= vertexCount ||
                v[2] >= vertexCount)
                continue;
            stlwriter::appendFacet(text, FPoint3(model.vertices[v[0]].point), FPoint3(model.vertices[v[1]].point),
                                   FPoint3(model.vertices[v[2]].point));
            // Text is written in pieces of roughly 1 MiB, so memory use does not grow with the
            // face count. A failed write returns before commit() is reached.
            if (int64_t(text.size()) >= flushAt) {
                if (!file.write(text)) {
                    std::fprintf(stderr, "writing %s failed: %s\n", name.c_str(),
                                 file.errorString().toLocal8Bit().constData());
                    return false;
                }
                text.clear();
            }
        }
    }
    stlwriter::appendSolidEnd(text, name);
    if (!file.write(text) || !file.commit()) {
        std::fprintf(stderr, "writing %s failed: %s\n", name.c_str(), file.errorString().toLocal8Bit().constData());
        return false;
    }
    return true;
}
