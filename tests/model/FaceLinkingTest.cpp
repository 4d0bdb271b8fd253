// Face linking on meshes with crowded and non-manifold edges: the same
// neighbours as a plain walk of every face list, the zero-angle lines capped,
// and repeated triangles linked in linear time with cancel honoured.
#include "model/ModelIO.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The walk the linking must agree with: for every edge, every face at its
// first vertex is looked at; among several partners the first met turning
// around the edge from the asking face's side wins. Quadratic in the faces
// at a vertex, so only for small meshes.
struct Reference {
    int64_t zeroAngles = 0;
    std::string lines; // the first ten zero-angle lines, as the program prints them
    int linesLeft = 10;

    int across(const zoltVolume& m, int idx0, int idx1, int notFaceIdx)
    {
        const auto& vertices = m.vertices;
        const auto& faces = m.faces;
        if (idx0 < 0 || size_t(idx0) >= vertices.size() || idx1 < 0 || size_t(idx1) >= vertices.size())
            return -1;
        auto mm = [&](int v) {
            const Point3& p = vertices[size_t(v)].point;
            return FPoint3(p.x * 0.001, p.y * 0.001, p.z * 0.001);
        };
        std::vector<int> candidates;
        int notFaceThird = -1;
        for (int32_t fi : vertices[size_t(idx0)].connectedFaces) {
            if (fi < 0 || size_t(fi) >= faces.size())
                continue;
            const VolumeFace& f = faces[size_t(fi)];
            if (fi == notFaceIdx) {
                for (int k = 0; k < 3; ++k)
                    if (f.vertexIndex[k] != idx0 && f.vertexIndex[k] != idx1)
                        notFaceThird = f.vertexIndex[k];
                continue;
            }
            if (f.vertexIndex[0] == idx1 || f.vertexIndex[1] == idx1 || f.vertexIndex[2] == idx1)
                candidates.push_back(fi);
        }
        if (candidates.empty())
            return -1;
        if (candidates.size() == 1)
            return candidates[0];
        if (notFaceThird == -1)
            return -1;
        const FPoint3 p0 = mm(idx0);
        const FPoint3 e = mm(idx1) - p0;
        const FPoint3 u = e / e.length();
        const FPoint3 r = FPoint3::cross(mm(notFaceThird) - p0, e);
        double smallest = 1000.0;
        int best = -1;
        for (int fi : candidates) {
            const VolumeFace& f = faces[size_t(fi)];
            int third = -1;
            for (int k = 0; k < 3 && third == -1; ++k)
                if (f.vertexIndex[k] != idx0 && f.vertexIndex[k] != idx1)
                    third = f.vertexIndex[k];
            if (third == -1)
                continue;
            const FPoint3 k = FPoint3::cross(mm(third) - p0, e);
            const float dot = r.dot(k);
            const float det = u.dot(FPoint3::cross(r, k));
            double angle = std::atan2(double(det), double(dot));
            if (angle < 0)
                angle += 2 * M_PI;
            if (angle == 0.0) {
                ++zeroAngles;
                if (linesLeft > 0) {
                    --linesLeft;
                    std::ostringstream line;
                    line << u.length() << "; " << k.length() << ";" << r.length() << '\n';
                    lines += line.str();
                }
            }
            if (angle < smallest) {
                smallest = angle;
                best = fi;
            }
        }
        return best;
    }

    std::vector<std::array<int, 3>> link(const zoltVolume& m)
    {
        std::vector<std::array<int, 3>> out;
        for (size_t i = 0; i < m.faces.size(); ++i) {
            const VolumeFace& f = m.faces[i];
            const int fi = int(i);
            out.push_back({across(m, f.vertexIndex[0], f.vertexIndex[1], fi),
                           across(m, f.vertexIndex[1], f.vertexIndex[2], fi),
                           across(m, f.vertexIndex[2], f.vertexIndex[0], fi)});
        }
        return out;
    }
};

std::vector<std::array<int, 3>> neighbours(const zoltVolume& m)
{
    std::vector<std::array<int, 3>> out;
    for (const VolumeFace& f : m.faces)
        out.push_back({f.neighborFace[0], f.neighborFace[1], f.neighborFace[2]});
    return out;
}

int lineCount(const std::string& text)
{
    return int(std::count(text.begin(), text.end(), '\n'));
}

// A mesh with its face lists as the builders leave them, or as a reader
// that fills the tables itself may leave them.
struct Mesh {
    const char* name;
    zoltVolume (*make)();
};

void addTriangle(zoltVolume& m, VertexHash& hash, const FPoint3& a, const FPoint3& b, const FPoint3& c)
{
    ModelIO::addFace(a, b, c, &m, hash);
}

// Triangles on a small pool of points: crowded, non-manifold, repeated and
// reversed faces, coplanar fins at angle 0.
zoltVolume soup(int points, int triangles, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<FPoint3> pool;
    for (int i = 0; i < points; ++i)
        pool.emplace_back(double(random() % 5), double(random() % 5), double(random() % 3));
    zoltVolume m;
    VertexHash hash;
    for (int t = 0; t < triangles; ++t)
        addTriangle(m, hash, pool[random() % pool.size()], pool[random() % pool.size()],
                    pool[random() % pool.size()]);
    return m;
}

// Fins around the z axis edge from (0,0,0) to (0,0,1), both ways round,
// several on the same half-plane.
zoltVolume fan(int fins)
{
    zoltVolume m;
    VertexHash hash;
    const FPoint3 p(0, 0, 0), q(0, 0, 1);
    for (int i = 0; i < fins; ++i) {
        const double a = 2 * M_PI * double(i % 17) / 17.0;
        const FPoint3 side(std::cos(a), std::sin(a), 0.5);
        if (i % 3 == 0)
            addTriangle(m, hash, q, p, side);
        else
            addTriangle(m, hash, p, q, side);
    }
    return m;
}

zoltVolume repeated(int copies)
{
    zoltVolume m;
    VertexHash hash;
    for (int i = 0; i < copies; ++i) {
        if (i % 4 == 3)
            addTriangle(m, hash, FPoint3(0, 0, 0), FPoint3(0, 10, 0), FPoint3(10, 0, 0));
        else
            addTriangle(m, hash, FPoint3(0, 0, 0), FPoint3(10, 0, 0), FPoint3(0, 10, 0));
    }
    return m;
}

// Index-filled tables: faces with a repeated corner, lists out of order,
// entries twice, stale and out-of-range entries, a face missing from a list.
zoltVolume handFilled(unsigned seed)
{
    std::mt19937 random(seed);
    zoltVolume m;
    const int vertexCount = 6;
    for (int v = 0; v < vertexCount; ++v) {
        m.vertices.emplace_back();
        m.vertices.back().point = Point3(int32_t(random() % 3000), int32_t(random() % 3000), int32_t(random() % 2000));
    }
    for (int f = 0; f < 120; ++f) {
        VolumeFace face;
        for (int k = 0; k < 3; ++k)
            face.vertexIndex[k] = int32_t(random() % vertexCount);
        m.faces.push_back(face);
        for (int k = 0; k < 3; ++k) {
            auto& list = m.vertices[size_t(face.vertexIndex[k])].connectedFaces;
            switch (random() % 10) {
            case 0: break; // missing
            case 1: list.push_back(f); list.push_back(f); break;
            default: list.push_back(f);
            }
        }
    }
    for (auto& v : m.vertices) {
        v.connectedFaces.push_back(-1);
        v.connectedFaces.push_back(100000);
        std::shuffle(v.connectedFaces.begin(), v.connectedFaces.end(), random);
    }
    return m;
}

zoltVolume cube()
{
    zoltVolume m;
    VertexHash hash;
    const double c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const int t[12][3] = {{0, 3, 2}, {0, 2, 1}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {3, 7, 6}, {3, 6, 2}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}};
    for (const auto& tri : t)
        addTriangle(m, hash, FPoint3(c[tri[0]][0], c[tri[0]][1], c[tri[0]][2]),
                    FPoint3(c[tri[1]][0], c[tri[1]][1], c[tri[1]][2]), FPoint3(c[tri[2]][0], c[tri[2]][1], c[tri[2]][2]));
    return m;
}

void PrintTo(const Mesh& mesh, std::ostream* os) { *os << mesh.name; }

class FaceLinking : public ::testing::TestWithParam<Mesh> {};

TEST_P(FaceLinking, ChoosesTheNeighboursOfAPlainWalk)
{
    zoltVolume m = GetParam().make();
    Reference reference;
    const auto expected = reference.link(m);

    testing::internal::CaptureStderr();
    ModelIO::updateFaceTouching(&m);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(neighbours(m), expected);

    // The first ten zero-angle lines of the walk, then one count line.
    if (reference.zeroAngles <= 10) {
        EXPECT_EQ(err, reference.lines);
    } else {
        ASSERT_EQ(lineCount(err), 11) << err;
        EXPECT_EQ(err.substr(0, reference.lines.size()), reference.lines);
        EXPECT_NE(err.find(std::to_string(reference.zeroAngles) + " face pairs at angle 0"), std::string::npos)
            << err;
    }

    // The reader's linking (in parallel, with progress) agrees.
    for (VolumeFace& f : m.faces)
        f.neighborFace[0] = f.neighborFace[1] = f.neighborFace[2] = 0;
    ModelIO io;
    io.currentVolume = &m;
    testing::internal::CaptureStderr();
    const bool finished = io.finish();
    const std::string finishErr = testing::internal::GetCapturedStderr();
    EXPECT_EQ(finished, !m.faces.empty() && !m.vertices.empty());
    EXPECT_EQ(neighbours(m), expected);
    EXPECT_EQ(finishErr, err);
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, FaceLinking,
    ::testing::Values(Mesh {"cube", [] { return cube(); }}, Mesh {"fan100", [] { return fan(100); }},
                      Mesh {"fan7", [] { return fan(7); }}, Mesh {"repeated300", [] { return repeated(300); }},
                      Mesh {"repeated5", [] { return repeated(5); }},
                      Mesh {"soupCrowded", [] { return soup(8, 1500, 1); }},
                      Mesh {"soupMixed", [] { return soup(40, 400, 2); }},
                      Mesh {"soupSparse", [] { return soup(200, 300, 3); }},
                      Mesh {"handFilled1", [] { return handFilled(11); }},
                      Mesh {"handFilled2", [] { return handFilled(12); }}),
    [](const ::testing::TestParamInfo<Mesh>& info) { return std::string(info.param.name); });

std::string repeatedTriangleStl(int copies)
{
    std::string text = "solid repeated\n";
    for (int i = 0; i < copies; ++i)
        text += " facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 10 0 0\n   vertex 0 10 0\n"
                "  endloop\n endfacet\n";
    return text + "endsolid repeated\n";
}

QString writeTemp(QTemporaryDir& dir, const QString& name, const std::string& bytes)
{
    const QString path = QDir(dir.path()).filePath(name);
    FILE* f = std::fopen(path.toUtf8().constData(), "wb");
    EXPECT_NE(f, nullptr);
    if (f) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

TEST(RepeatedTriangles, FiveThousandCopiesLoadAtOnceWithFewLines)
{
    QTemporaryDir dir;
    const std::string text = repeatedTriangleStl(5000);
    ASSERT_GT(text.size(), 450000u);
    const QString path = writeTemp(dir, "repeated.stl", text);

    std::vector<zoltVolume> models;
    ModelIO io;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // How long it takes is bench/model/StlLoadingBench's (BM_LoadRepeatedTriangleSTL).
    const bool ok = io.loadModel(path.toUtf8().constData(), models);
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();

    ASSERT_TRUE(ok);
    EXPECT_LE(lineCount(err), 11) << err.substr(0, 2000);
    ASSERT_EQ(models.size(), 1u);
    const zoltVolume& m = models[0];
    ASSERT_EQ(m.faces.size(), 5000u);
    EXPECT_EQ(m.vertices.size(), 3u);
    // Every copy lies flat on every other: the first met is the earliest.
    for (size_t i = 0; i < m.faces.size(); ++i)
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(m.faces[i].neighborFace[k], i == 0 ? 1 : 0) << i << " " << k;
    // 5000 faces, 3 edges, 4999 partners each, all at angle 0.
    EXPECT_NE(err.find(std::to_string(int64_t(5000) * 3 * 4999) + " face pairs"), std::string::npos) << err;
}

// Cancel reaches the linking of a crowded edge: the load stops at the next
// step after the request (no step is reported past it) with nothing added.
TEST(RepeatedTriangles, CancelDuringLinkingStopsTheLoad)
{
    QTemporaryDir dir;
    const QString path = writeTemp(dir, "repeated.stl", repeatedTriangleStl(200000));
    std::vector<zoltVolume> models;
    ModelIO io;
    int afterCancel = 0;
    QObject::connect(&io, &ModelIO::fileCurrentLocate, [&](int value) {
        if (value > 80 && !io.cancelRequested) {
            io.LoadCancel();
        } else if (io.cancelRequested) {
            ++afterCancel;
        }
    });
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool ok = io.loadModel(path.toUtf8().constData(), models);
    const std::string err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(models.empty());
    EXPECT_EQ(afterCancel, 0) << "linking went on after the cancel";
    EXPECT_NE(err.find("loading cancelled"), std::string::npos) << err;
}

} // namespace
