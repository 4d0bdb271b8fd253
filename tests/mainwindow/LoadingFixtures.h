#pragma once
// Model files and model records the loading tests write themselves: boxes as
// binary STL, OBJ and AMF, and boxes built straight into model records.
#include "common/BinaryStl.h"
#include "common/TestSupport.h"
#include "model/ModelIO.h"
#include "model/zoltVolume.h"

#include <QTemporaryDir>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace loadingfixture {

using Vec3 = std::array<double, 3>;

struct Box {
    Vec3 lo;
    Vec3 hi;
};

inline std::vector<Vec3> corners(const Box& b)
{
    std::vector<Vec3> c;
    for (int i = 0; i < 8; ++i)
        c.push_back({(i & 1) ? b.hi[0] : b.lo[0], (i & 2) ? b.hi[1] : b.lo[1], (i & 4) ? b.hi[2] : b.lo[2]});
    return c;
}

// Twelve outward triangles over the corners of `corners`, ordered so that
// each run of four (two sides) is connected: bottom, front | back, left | top, right.
inline std::vector<std::array<int, 3>> boxTriangles()
{
    return {{0, 2, 3}, {0, 3, 1}, {0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3},
            {0, 4, 6}, {0, 6, 2}, {4, 5, 7}, {4, 7, 6}, {1, 3, 7}, {1, 7, 5}};
}

inline std::string binaryStl(const std::vector<Box>& boxes)
{
    std::vector<binarystl::Triangle> triangles;
    for (const Box& b : boxes) {
        const auto c = corners(b);
        auto corner = [&c](int i) {
            const Vec3& p = c[size_t(i)];
            return binarystl::Corner {float(p[0]), float(p[1]), float(p[2])};
        };
        for (const auto& t : boxTriangles())
            triangles.push_back({corner(t[0]), corner(t[1]), corner(t[2])});
    }
    return binarystl::bytes(triangles);
}

// A cube of `edge` mm at the origin, written as binary STL under `name` in `dir`.
inline QString writeCube(const QTemporaryDir& dir, const QString& name, double edge)
{
    const QString path = dir.filePath(name);
    testsupport::writeFile(path, binaryStl({{{0, 0, 0}, {edge, edge, edge}}}));
    return path;
}

inline std::string obj(const Box& b)
{
    std::string out;
    for (const Vec3& p : corners(b))
        out += "v " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "\n";
    for (const auto& t : boxTriangles())
        out += "f " + std::to_string(t[0] + 1) + " " + std::to_string(t[1] + 1) + " " + std::to_string(t[2] + 1) + "\n";
    return out;
}

// One AMF object per entry of `objects`; each object's triangles are cut into
// `volumes` material volumes over the same vertices.
inline std::string amf(const std::vector<Box>& objects, int volumes = 1)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<amf unit=\"millimeter\">\n";
    for (int m = 1; m <= volumes; ++m)
        out += "  <material id=\"" + std::to_string(m) + "\"><color><r>" + std::to_string(m % 2) + "</r><g>0.5</g><b>"
            + std::to_string((m / 2) % 2) + "</b></color></material>\n";
    int id = 0;
    for (const Box& b : objects) {
        out += "  <object id=\"" + std::to_string(id++) + "\">\n    <mesh>\n      <vertices>\n";
        for (const Vec3& p : corners(b))
            out += "        <vertex><coordinates><x>" + std::to_string(p[0]) + "</x><y>" + std::to_string(p[1])
                + "</y><z>" + std::to_string(p[2]) + "</z></coordinates></vertex>\n";
        out += "      </vertices>\n";
        const auto tris = boxTriangles();
        const size_t per = tris.size() / size_t(volumes);
        for (int v = 0; v < volumes; ++v) {
            out += "      <volume materialid=\"" + std::to_string(v + 1) + "\">\n";
            const size_t end = v + 1 == volumes ? tris.size() : per * size_t(v + 1);
            for (size_t t = per * size_t(v); t < end; ++t)
                out += "        <triangle><v1>" + std::to_string(tris[t][0]) + "</v1><v2>" + std::to_string(tris[t][1])
                    + "</v2><v3>" + std::to_string(tris[t][2]) + "</v3></triangle>\n";
            out += "      </volume>\n";
        }
        out += "    </mesh>\n  </object>\n";
    }
    return out + "</amf>\n";
}

// `count` small boxes as the objects of one AMF file in `dir`, in a grid.
inline QString objects(const QTemporaryDir& dir, int count)
{
    std::vector<Box> boxes;
    for (int i = 0; i < count; ++i) {
        const double x = (i % 60) * 3.0, y = (i / 60) * 3.0;
        boxes.push_back({{x, y, 0}, {x + 2.0, y + 2.0, 2.0 + (i % 3)}});
    }
    const QString path = dir.filePath(QStringLiteral("objects%1.amf").arg(count));
    testsupport::writeFile(path, amf(boxes));
    return path;
}

// A box straight into a model record (no file), bound to its display instance.
inline void buildBox(zoltVolume& model, const Box& b)
{
    model = zoltVolume();
    const auto c = corners(b);
    VertexHash hash;
    for (const auto& t : boxTriangles()) {
        FPoint3 p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = FPoint3(c[size_t(t[size_t(k)])][0], c[size_t(t[size_t(k)])][1], c[size_t(t[size_t(k)])][2]);
        ModelIO::addFace(p[0], p[1], p[2], &model, hash);
    }
    ModelIO::updateFaceTouching(&model);
    model.init();
}

} // namespace loadingfixture
