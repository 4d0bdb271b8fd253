// The models made of what the walk gathered: every object checked first, then
// each made one model, its volumes its material records.
#include "model/amf/AmfCommon.h"
#include "model/amf/AmfWalk.h"

#include <QCoreApplication>
#include <unordered_map>

using amf::kBeyondAll;
using amf::kNoIndex;
using amf::kUnset;
using amf::q;
using amf::said;

// Works in two passes: the first checks triangles and corners and fills the colour lists, the
// second builds and consumes the walk's triangles and points, so a walk can be built once. A
// failure in the first pass leaves `models` untouched; one in the second leaves the models added
// so far in it, the last perhaps half built.
bool ModelIO::buildAMF(AmfWalk& walk, std::vector<zoltVolume>& models)
{
    // Cleared ahead of the first refusal, so colours of an earlier read do not linger after a
    // failed one.
    materialColors.clear();
    objectColors.clear();
    if (walk.objects.empty()) {
        setFailure(said(QT_TRANSLATE_NOOP("AmfReader", "no object found")), true);
        return false;
    }
    // The first material of an id gives its colour.
    std::unordered_map<int, const AmfWalk::Material*> materialById;
    // The map points into walk.materials, which must not grow or shrink while the map is in use.
    // emplace leaves an existing key alone, which is what makes the first of two equal ids win.
    materialById.reserve(walk.materials.size());
    for (const AmfWalk::Material& m : walk.materials) {
        materialColors.append(m.color);
        if (m.hasId)
            materialById.emplace(m.id, &m);
    }

    // Check every object before any model is made.
    for (size_t o = 0; o < walk.objects.size(); ++o) {
        AmfWalk::Object& object = walk.objects[o];
        // An object without a colour still gets an entry, white with alpha 0, so that list
        // positions match object numbers.
        objectColors.append(object.color.isValid() ? object.color : ModelColor(255, 255, 255, 0));
        if (object.triangles.empty()) {
            setFailure(said(QT_TRANSLATE_NOOP("AmfReader", "object %1 has no triangle"), {QString::number(o + 1)}),
                       true);
            return false;
        }
        // Signed, so that the comparison with a negative corner holds. The marker values must lie
        // outside 0 to points - 1, or this range test would let them through as real corners.
        const int64_t points = int64_t(object.points.size());
        for (size_t t = 0; t < object.triangles.size(); ++t)
            for (int64_t corner : object.triangles[t])
                if (corner < 0 || corner >= points) {
                    // Objects and triangles are told counting from 1, while a corner is told as
                    // the file gives it, counting from 0.
                    if (corner == kUnset)
                        setFailure(said(QT_TRANSLATE_NOOP("AmfReader", "object %1, triangle %2: a corner is missing"),
                                        {QString::number(o + 1), QString::number(t + 1)}),
                                   true);
                    else if (corner == kNoIndex)
                        setFailure(said(QT_TRANSLATE_NOOP("AmfReader",
                                                          "object %1, triangle %2: corner \"%3\" is not a vertex "
                                                          "number"),
                                        {QString::number(o + 1), QString::number(t + 1), q(object.badCorner)}),
                                   true);
                    else
                        setFailure(said(QT_TRANSLATE_NOOP("AmfReader",
                                                          "object %1, triangle %2: corner %3 is not one of its %4 "
                                                          "vertices"),
                                        {QString::number(o + 1), QString::number(t + 1),
                                         corner == kBeyondAll ? q(object.badCorner) : QString::number(corner),
                                         QString::number(points)}),
                                   true);
                    return false;
                }
    }

    // currentVolume points into this vector; with room reserved, adding a later model does not
    // move the earlier ones.
    models.reserve(models.size() + walk.objects.size());
    for (size_t o = 0; o < walk.objects.size(); ++o) {
        AmfWalk::Object& object = walk.objects[o];
        models.emplace_back();
        zoltVolume& model = models.back();
        currentVolume = &model;

        // Only vertices that a triangle uses join the model, so a stray
        // vertex can never widen its bounds; they are numbered in the order
        // the triangles first use them, and their face lists are sized by
        // finishIndexed.
        std::vector<int32_t> renumber(object.points.size(), -1);
        // Triangles (5, 2, 7) and (2, 7, 9) give 5, 2, 7 and 9 the new numbers 0, 1, 2 and 3, and
        // `used` ends at 4. Indexing without a check relies on the first pass.
        size_t used = 0;
        object.triangles.forEach([&](const std::array<int64_t, 3>& t) {
            for (int64_t corner : t)
                if (renumber[size_t(corner)] == -1)
                    renumber[size_t(corner)] = int32_t(used++);
        });
        reserveHuge(model.vertices, used, true);
        reserveHuge(model.faces, object.triangles.size(), true);
        // Walks the corners in the same order as the numbering above. A corner met for the first
        // time has exactly the number the next vertex will get; one met again has a smaller number
        // and is skipped. Changing either order alone would break this match.
        for (size_t t = 0; t < object.triangles.size(); ++t)
            for (int64_t corner : object.triangles[t])
                if (size_t(renumber[size_t(corner)]) == model.vertices.size()) {
                    const FPoint3 p = object.points[size_t(corner)] * walk.millimetresPerUnit;
                    if (!acceptPoint(p, int64_t(o) + 1, corner))
                        return false;
                    model.vertices.emplace_back(p, micrometrePoint(p));
                }
        model.faces.resize(object.triangles.size());
        for (size_t t = 0; t < object.triangles.size(); ++t)
            for (int k = 0; k < 3; ++k)
                model.faces[t].vertexIndex[k] = renumber[size_t(object.triangles[t][size_t(k)])];
        // Both are finished with once the faces are written; freeing them now keeps the memory of
        // one object from adding to that of the next.
        object.triangles.release();
        object.points.release();

        if (object.volumes.empty())
            object.volumes.emplace_back(); // triangles outside any volume still need a region
        // The walk closes a volume when the next one opens, so the last is still open here. With
        // 10 triangles and a second volume opened after 4, the ends are 4 and 10, each one past
        // the volume's last face.
        object.volumes.back().faceEnd = model.faces.size();
        for (const AmfWalk::Volume& v : object.volumes) {
            VolumeMaterial m;
            m.materialId = v.materialId;
            m.faceEnd = int32_t(v.faceEnd);
            // The volume's own colour comes first, then the object's, then that of the material it
            // names, and last opaque white. An object colour therefore hides the material's.
            if (v.color.isValid()) {
                m.color = v.color;
            } else if (object.color.isValid()) {
                m.color = object.color;
            } else if (const auto found = materialById.find(v.materialId); found != materialById.end()) {
                const ModelColor& c = found->second->color;
                // The material's alpha is dropped: regions coloured this way come out opaque.
                m.color = ModelColor(c.red(), c.green(), c.blue(), 255);
            } else {
                m.color = ModelColor(255, 255, 255, 255);
            }
            model.materials.push_back(m);
        }
        // Comes after vertices, faces and materials are all in place; a failure leaves the
        // remaining objects unmade.
        if (!finishIndexed())
            return false;
    }
    return true;
}
