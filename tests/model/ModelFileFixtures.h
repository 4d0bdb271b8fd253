#pragma once
// Small OBJ, PLY and AMF files written by the tests themselves, all around
// one closed cube of edge 2 mm with its low corner at (10, -5, 3).
#include "engine/TextFormat.h"
#include "model/ModelIO.h"

#include "common/TestSupport.h"
#include "tests/model/ModelFiles.h"

#include <QTemporaryDir>
#include <array>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <zip.h>

namespace modelfixture {

using Point = std::array<double, 3>;
using Quad = std::array<int, 4>;
using Tri = std::array<int, 3>;

inline std::vector<Point> cubePoints()
{
    std::vector<Point> pts;
    for (const auto& c : {Point {0, 0, 0}, Point {1, 0, 0}, Point {1, 1, 0}, Point {0, 1, 0}, Point {0, 0, 1},
                          Point {1, 0, 1}, Point {1, 1, 1}, Point {0, 1, 1}})
        pts.push_back({10 + 2 * c[0], -5 + 2 * c[1], 3 + 2 * c[2]});
    return pts;
}

// Outward faces, counter-clockwise seen from outside.
inline std::vector<Quad> cubeQuads()
{
    return {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};
}

inline std::vector<Tri> cubeTris()
{
    std::vector<Tri> out;
    for (const Quad& q : cubeQuads()) {
        out.push_back({q[0], q[1], q[2]});
        out.push_back({q[0], q[2], q[3]});
    }
    return out;
}

inline std::string num(double v)
{
    std::string s;
    engine::appendFixed(s, v, 3);
    return s;
}

// Typed values for binary bodies, in either byte order.
struct Bytes {
    bool bigEndian = false;
    std::string out;

    template <class T>
    void put(T v)
    {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        if (bigEndian)
            for (size_t i = sizeof(T); i-- > 0;)
                out.push_back(b[i]);
        else
            out.append(b, sizeof(T));
    }
};

// A zip archive of the given entries, through minizip.
inline void writeZip(const QString& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    zipFile zf = zipOpen(path.toUtf8().constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    for (const auto& [name, bytes] : entries) {
        zip_fileinfo info {};
        ASSERT_EQ(zipOpenNewFileInZip(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        if (!bytes.empty()) {
            ASSERT_EQ(zipWriteInFileInZip(zf, bytes.data(), unsigned(bytes.size())), ZIP_OK);
        }
        ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
}

// An archive whose one entry holds bytes said to be packed with the zip
// method given, as another archiver would write them.
inline void writeRawZipEntry(const QString& path, const char* name, int method, const std::string& bytes)
{
    zipFile zf = zipOpen(path.toUtf8().constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    zip_fileinfo info {};
    ASSERT_EQ(zipOpenNewFileInZip2(zf, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 0, 1), ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zf, bytes.data(), unsigned(bytes.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZipRaw(zf, 4000, 0x12345678), ZIP_OK);
    ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
    // minizip writes no other method: the method of the local and the
    // central header is set afterwards.
    std::string zip = testsupport::readFile(path);
    for (const auto& [signature, at] : {std::pair<std::string, size_t>{std::string("PK\x03\x04", 4), 8},
                                        std::pair<std::string, size_t>{std::string("PK\x01\x02", 4), 10}}) {
        const size_t header = zip.find(signature);
        ASSERT_NE(header, std::string::npos);
        zip[header + at] = char(method & 0xFF);
        zip[header + at + 1] = char(method >> 8);
    }
    testsupport::writeFile(path, zip);
}

// Each face's corners in back lie where source's do, moved by offset.
inline void expectSameCorners(const zoltVolume& source, const zoltVolume& back, const FPoint3& offset, double tolerance)
{
    ASSERT_EQ(back.faces.size(), source.faces.size());
    for (size_t f = 0; f < back.faces.size(); ++f)
        for (int k = 0; k < 3; ++k) {
            const FPoint3& was = source.vertices[source.faces[f].vertexIndex[k]].pointMM;
            const FPoint3& now = back.vertices[back.faces[f].vertexIndex[k]].pointMM;
            EXPECT_NEAR(now.x, was.x + offset.x, tolerance) << "face " << f;
            EXPECT_NEAR(now.y, was.y + offset.y, tolerance) << "face " << f;
            EXPECT_NEAR(now.z, was.z + offset.z, tolerance) << "face " << f;
        }
}

// The loaded cube: counts, bounds in micrometres, every face linked, and
// outward (positive volume of 8 mm^3).
inline void expectCube(zoltVolume& m, size_t vertices = 8)
{
    EXPECT_EQ(m.vertices.size(), vertices);
    ASSERT_EQ(m.faces.size(), 12u);
    const Point3 lo = m.min(), hi = m.max();
    EXPECT_EQ(lo, Point3(10000, -5000, 3000));
    EXPECT_EQ(hi, Point3(12000, -3000, 5000));
    EXPECT_FALSE(ModelIO::hasHole(&m));
    EXPECT_NEAR(ModelIO::calcVolume(&m), 8.0, 1e-9);
    for (const VolumeVertex& v : m.vertices)
        EXPECT_FALSE(v.connectedFaces.empty());
}

} // namespace modelfixture
