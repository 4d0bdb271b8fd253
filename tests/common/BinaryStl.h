#pragma once
// Binary STL as the tests write their models: an 80-byte header, the
// triangle count, and for each triangle a zero normal, its three corners and
// a zero attribute word, all little-endian whatever the host.
#include <QFile>
#include <QString>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace binarystl {

using Corner = std::array<float, 3>;
using Triangle = std::array<Corner, 3>;

inline void putU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

inline void putFloat(std::string& out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    putU32(out, bits);
}

// The header and the count, for a file written a piece at a time.
inline std::string start(uint32_t triangles, std::string header = std::string())
{
    header.resize(80, ' ');
    putU32(header, triangles);
    return header;
}

// One triangle's record, appended.
inline void append(std::string& out, const Corner& a, const Corner& b, const Corner& c)
{
    for (int i = 0; i < 3; ++i)
        putFloat(out, 0.0f);
    for (const Corner* corner : {&a, &b, &c})
        for (float v : *corner)
            putFloat(out, v);
    out.append(2, '\0');
}

// The whole file; `header` is cut or padded with spaces to its 80 bytes.
inline std::string bytes(const std::vector<Triangle>& triangles, const std::string& header = std::string())
{
    std::string out = start(uint32_t(triangles.size()), header);
    out.reserve(out.size() + triangles.size() * 50);
    for (const Triangle& t : triangles)
        append(out, t[0], t[1], t[2]);
    return out;
}

// Written to `path`; false when it cannot be.
inline bool write(const QString& path, const std::vector<Triangle>& triangles)
{
    const std::string all = bytes(triangles);
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(all.data(), qint64(all.size())) == qint64(all.size()) && file.flush();
}

} // namespace binarystl
