// Infill lines of the voxel lattice: the cut of its walls at a layer height,
// clipped to a part's sparse-infill area, and the lattice's text dumps.
#include "slicer/InfillVoxel.h"

#include "engine/TextFormat.h"
#include "profiles/SafeFileWriter.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The casts cut the fraction off towards zero instead of rounding: 1.2346 mm gives 1234, and
// -1.2346 mm gives -1234.
ClipperLib::IntPoint toMicrometres(const FPoint3& p)
{
    return ClipperLib::IntPoint(ClipperLib::cInt(1000.0 * p.x), ClipperLib::cInt(1000.0 * p.y));
}

// A text dump in the working folder, written in chunks and committed whole;
// a failure is reported on standard error and never stops the caller.
class DumpFile
{
public:
    // The name is kept as a bare pointer for the error message, so pass a string that outlives the
    // dump, such as a literal.
    explicit DumpFile(const char* name) : name_(name), file_(QString::fromLatin1(name))
    {
        ok_ = file_.open();
    }
    bool ok() const { return ok_; }
    std::string& text() { return text_; }
    // Writers append through text() and call this at intervals, so the buffer stays near 1 MiB
    // however large the lattice is. The string is emptied, not replaced, so a reference taken from
    // text() stays usable.
    void flushIfLarge()
    {
        if (text_.size() >= (1u << 20))
            flush();
    }
    // A failed open, write or commit all end here the same way: the output is cancelled, the
    // message is printed and the result is false.
    bool finish()
    {
        flush();
        if (ok_ && file_.commit())
            return true;
        file_.cancel();
        std::fprintf(stderr, "(InfillVoxel Class) Could not write %s: %s\n", name_,
                     file_.errorString().toLocal8Bit().constData());
        return false;
    }

private:
    void flush()
    {
        // After a failure the text is still dropped, so further appending does not pile it up in
        // memory, and ok_ stays false.
        if (ok_)
            ok_ = file_.write(text_);
        text_.clear();
    }
    const char* name_;
    SafeFileWriter file_;
    std::string text_;
    bool ok_ = false;
};

} // namespace

FPoint3 InfillVoxel::getInterPoint(const FPoint3& p, const FPoint3& q, double z) const
{
    const double a = z - p.z, b = q.z - z;
    const double t = a / (a + b);
    return p * (1.0 - t) + q * t;
}

void InfillVoxel::generateInfill(const engine::Polygons& outline, engine::Polygons& result, int width,
                                 int overlap, double z)
{
    if (!hasLattice())
        return;
    // Multiplying before dividing keeps the percentage in integer arithmetic: width 400 and
    // overlap 15 give 60.
    const engine::Polygons grown = outline.offset(width * overlap / 100, ClipperLib::jtMiter);
    getLine(z);
    for (std::size_t n = 0; n + 1 < segments.size(); n += 2)
        addLineSegment(segments[n], segments[n + 1], grown, result);
}

void InfillVoxel::getLine(double z)
{
    // Only exactly the same height reuses the cut. Code that changes walls must reset
    // segmentsValid, as step() does, or old lines would be printed.
    if (segmentsValid && segmentsZ == z)
        return;
    segments.clear();
    segmentsValid = false;
    if (!hasLattice())
        return;

    auto heightOf = [&](int i, int j, int k) { return getPosition(i, j, k).z; };
    auto crosses = [&](int i0, int j0, int k0, int i1, int j1, int k1) {
        // Half-open, so a height that falls exactly on a node belongs to the step above it and is
        // not matched twice.
        return heightOf(i0, j0, k0) <= z && z < heightOf(i1, j1, k1);
    };
    // s is the sum i + j + k of the nodes just below z. Nodes of equal sum are taken as equally
    // high, so it is enough to walk one rising path: along i, then j, then k. With nodesX = 5 and
    // nodesY = 4, a hit at k = 2 on the last leg gives s = 3 + 2 + 2 = 7.
    int s = -1;
    for (int i = 0; i <= nodesX - 2 && s < 0; ++i)
        if (crosses(i, 0, 0, i + 1, 0, 0))
            s = i;
    for (int j = 0; j <= nodesY - 2 && s < 0; ++j)
        if (crosses(nodesX - 2, j, 0, nodesX - 2, j + 1, 0))
            s = nodesX - 2 + j;
    for (int k = 0; k <= nodesZ - 2 && s < 0; ++k)
        if (crosses(nodesX - 2, nodesY - 2, k, nodesX - 2, nodesY - 2, k + 1))
            s = nodesX + nodesY - 4 + k;
    // With no step matched, s becomes the index sum of the last cell, (nodesX - 2) + (nodesY - 2)
    // + (nodesZ - 2).
    if (s < 0)
        s = nodesX + nodesY + nodesZ - 6;

    // The three face families share one walk by rotating the axes: YZ faces lie at fixed i with
    // (u, v) = (j, k), ZX faces at fixed j with (k, i), and XY faces at fixed k with (i, j).
    for (int family = 1; family <= 3; ++family) {
        const std::int32_t* faces = family == 1 ? facesYZ.get() : family == 2 ? facesZX.get() : facesXY.get();
        const int slices = family == 1 ? nodesX : family == 2 ? nodesY : nodesZ;
        const int nu = family == 1 ? nodesY : family == 2 ? nodesZ : nodesX;
        const int nv = family == 1 ? nodesZ : family == 2 ? nodesX : nodesY;
        for (int p = 0; p <= slices - 2; ++p) {
            // Lattice (i, j, k) of the slice's (u, v).
            auto ijk = [&](int u, int v, int out[3]) {
                if (family == 1) {
                    out[0] = p; out[1] = u; out[2] = v;
                } else if (family == 2) {
                    out[0] = v; out[1] = p; out[2] = u;
                } else {
                    out[0] = u; out[1] = v; out[2] = p;
                }
            };
            auto node = [&](int u, int v) {
                int c[3];
                ijk(u, v, c);
                return getPosition(c[0], c[1], c[2]);
            };
            auto wall = [&](int u, int v) {
                int c[3];
                ijk(u, v, c);
                return isWall(faces[cellIndex(c[0], c[1], c[2])]);
            };

            // The walk starts at the slice's face with index sum s and the smallest u. If v passes
            // the last cell, the excess moves to u: s = 7, p = 1 and nv = 5 give v = 6, which
            // becomes v = 3 and u = 3.
            int u = 0, v = s - p;
            if (v < 0)
                continue;
            if (v > nv - 2) {
                v = nv - 2;
                u = s - p - v;
                if (u < 0)
                    continue;
            }
            bool open = false;
            FPoint3 D(0, 0, 0), E(0, 0, 0);
            // Points are pushed in pairs, which generateInfill relies on when it steps through
            // segments by two.
            auto emitRun = [&]() {
                segments.push_back(toMicrometres(D));
                segments.push_back(toMicrometres(E));
                open = false;
            };
            // The cut crosses the slice as a staircase of faces whose index sums alternate between
            // s and s - 1. Neighbouring faces share the crossed edge, and the cut through one
            // slice is straight, so a run of walls needs just its first entry point D and its
            // latest exit point E.
            while (u <= nu - 2 && v >= 0) {
                const bool isWallFace = wall(u, v);
                // The lowest corner A is below z and its two neighbours are above, so the cut
                // crosses the two edges that leave A. It exits through the edge shared with the
                // face at v - 1.
                if (p + u + v == s) {
                    const FPoint3 A = node(u, v);
                    if (isWallFace && !open) {
                        D = getInterPoint(A, node(u, v + 1), z);
                        E = getInterPoint(A, node(u + 1, v), z);
                        open = true;
                    } else if (isWallFace) {
                        E = getInterPoint(A, node(u + 1, v), z);
                    } else if (open) {
                        emitRun();
                    }
                    --v;
                } else {
                    // Here only the top corner H is above z, so the cut crosses the two edges that
                    // meet at H and exits towards the face at u + 1.
                    const FPoint3 H = node(u + 1, v + 1);
                    if (isWallFace && !open) {
                        D = getInterPoint(node(u, v + 1), H, z);
                        E = getInterPoint(node(u + 1, v), H, z);
                        open = true;
                    } else if (isWallFace) {
                        E = getInterPoint(node(u + 1, v), H, z);
                    } else if (open) {
                        emitRun();
                    }
                    ++u;
                }
            }
            // A run that reaches the lattice border has met no open face to end it.
            if (open)
                emitRun();
        }
    }
    segmentsValid = true;
    segmentsZ = z;
}

void InfillVoxel::addLineSegment(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b,
                                 const engine::Polygons& outline, engine::Polygons& result) const
{
    if (outline.size() == 0)
        return;
    // The ends 0 and 1 are always present, so a line that crosses no outline edge is still tested
    // as one whole piece.
    std::vector<double> params{0.0, 1.0};
    const double dx = double(b.X - a.X), dy = double(b.Y - a.Y);
    for (std::size_t n = 0; n < outline.size(); ++n) {
        const engine::PolygonRef poly = outline[n];
        const std::size_t count = poly.size();
        for (std::size_t m = 0; m < count; ++m) {
            const ClipperLib::IntPoint& pj = poly[m];
            const ClipperLib::IntPoint& pk = poly[(m + 1) % count];
            const double ex = double(pj.X - pk.X), ey = double(pj.Y - pk.Y);
            const double fx = double(pj.X - a.X), fy = double(pj.Y - a.Y);
            const double det = dx * ey - ex * dy;
            // Parallel edges, and edges of no length, have no single crossing and would divide by
            // zero.
            if (det == 0.0)
                continue;
            // Solves a + t(b - a) = pj + r(pk - pj) by Cramer's rule. For a line from (0, 0) to
            // (1000, 0) and an edge from (250, -100) to (250, 300), det is -400000 and both t and
            // r are 0.25.
            const double t = (fx * ey - ex * fy) / det;
            const double r = (dx * fy - dy * fx) / det;
            // r leaves out 0 but takes 1, so a crossing at a vertex shared by two edges is
            // recorded by the edge that ends there, not by both.
            if (t > 0.0 && t < 1.0 && r > 0.0 && r <= 1.0)
                params.push_back(t);
        }
    }
    std::sort(params.begin(), params.end());
    for (std::size_t m = 1; m < params.size(); ++m) {
        const double t0 = params[m - 1], t1 = params[m];
        const ClipperLib::IntPoint P(ClipperLib::cInt((1.0 - t0) * double(a.X) + t0 * double(b.X)),
                                     ClipperLib::cInt((1.0 - t0) * double(a.Y) + t0 * double(b.Y)));
        const ClipperLib::IntPoint Q(ClipperLib::cInt((1.0 - t1) * double(a.X) + t1 * double(b.X)),
                                     ClipperLib::cInt((1.0 - t1) * double(a.Y) + t1 * double(b.Y)));
        const ClipperLib::IntPoint M(ClipperLib::cInt(double(P.X + Q.X) * 0.5),
                                     ClipperLib::cInt(double(P.Y + Q.Y) * 0.5));
        // No outline edge crosses the inside of a piece, so its midpoint decides for the whole
        // piece. Holes and concave outlines therefore need no crossing parity.
        if (outline.inside(M, false)) {
            auto line = result.appendPolygon();
            line.appendPoint(P);
            line.appendPoint(Q);
        }
    }
}

bool InfillVoxel::saveDATA() const
{
    if (!hasLattice())
        return false;
    DumpFile dump("temp_DATA.txt");
    std::string& out = dump.text();
    out = engine::strprintf("%d %d %d %lf ", nodesX, nodesY, nodesZ, double(cellSize));
    for (int r = 0; r < 3; ++r)
        out += engine::strprintf("%lf %lf %lf ", rotationInverse[r][0], rotationInverse[r][1],
                                 rotationInverse[r][2]);
    // No line break follows the origin, so the first row of faces continues on the header's line.
    out += engine::strprintf("%lf %lf %lf ", origin.x, origin.y, origin.z);

    const std::int32_t* families[3] = {facesXY.get(), facesYZ.get(), facesZX.get()};
    for (const std::int32_t* faces : families)
        for (int i = 0; i <= nodesX - 2 && dump.ok(); ++i)
            for (int j = 0; j <= nodesY - 2; ++j) {
                // k runs fastest in cellIndex, so one row of k values is contiguous and needs a
                // single index calculation.
                const std::int64_t row = cellIndex(i, j, 0);
                for (int k = 0; k <= nodesZ - 2; ++k) {
                    out += faces[row + k] >= 0 ? '1' : '0';
                    out += ' ';
                }
                out += '\n';
                dump.flushIfLarge();
            }
    return dump.finish();
}

bool InfillVoxel::saveVoxel() const
{
    if (!cellState)
        return false;
    // The states go out in cellIndex order without the lattice size, so loadVoxel needs a lattice
    // of the same dimensions already in place.
    DumpFile dump("voxel.txt");
    const std::int64_t cells = cellCount();
    for (std::int64_t n = 0; n < cells && dump.ok(); ++n) {
        engine::appendInt(dump.text(), cellState[n]);
        dump.text() += ' ';
        dump.flushIfLarge();
    }
    return dump.finish();
}

bool InfillVoxel::loadVoxel()
{
    if (!cellState)
        return false;
    QFile file(QStringLiteral("voxel.txt"));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "(InfillVoxel Class) Could not read voxel.txt: %s\n",
                     file.errorString().toLocal8Bit().constData());
        return false;
    }
    // Numbers are read one by one; a short or broken file leaves the rest of
    // the cells as they were.
    const std::int64_t cells = cellCount();
    std::int64_t n = 0;
    // The token lives outside the read loop, so a number split between two buffers is put together
    // again.
    std::string token;
    char buffer[1 << 16];
    bool bad = false;
    auto flush = [&]() {
        if (token.empty())
            return;
        double value = 0.0;
        // The range test comes before the cast because converting a double that does not fit into
        // int32 is undefined behaviour.
        if (n < cells && engine::parseDouble(token, value) && value > -2147483648.0 && value < 2147483648.0)
            cellState[n++] = std::int32_t(value);
        else
            bad = true;
        token.clear();
    };
    while (!bad && n < cells) {
        const qint64 got = file.read(buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (qint64 m = 0; m < got && !bad; ++m) {
            const char ch = buffer[m];
            if (ch == ' ' || ch == '\n' || ch == '\t' || ch == '\r')
                flush();
            else if (token.size() < 64)
                token += ch;
            else
                bad = true;
        }
    }
    // The last number may end with the file instead of a blank.
    if (!bad)
        flush();
    if (bad || n < cells) {
        std::fprintf(stderr, "(InfillVoxel Class) voxel.txt holds %lld of %lld cell states\n",
                     static_cast<long long>(n), static_cast<long long>(cells));
        return false;
    }
    return true;
}
