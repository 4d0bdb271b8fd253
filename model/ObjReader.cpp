// Wavefront OBJ: vertex and face lines only; every "v" line is its own vertex.
#include "model/ModelIO.h"
#include "model/RefusalWords.h"
#include "model/TextNumbers.h"
#include "profiles/RegularFile.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <set>
#include <string_view>
#include <sys/stat.h>

namespace {

constexpr int32_t kBadReference = -1;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// Splits a line into words at blanks; a tab separates like a space, and a
// CR left from a CR LF line end is no word.
template <class Fn>
void forEachWord(std::string_view line, Fn&& fn)
{
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && modeltext::isBlank(line[i]))
            ++i;
        const size_t start = i;
        while (i < line.size() && !modeltext::isBlank(line[i]))
            ++i;
        if (i > start && !fn(line.substr(start, i - start)))
            return;
    }
}

// A face corner "v", "v/vt", "v//vn" or "v/vt/vn": the vertex reference made
// a 0-based index. Negative references count back from the last vertex read
// so far; 0, text and references outside the table are bad.
int32_t cornerIndex(std::string_view word, size_t verticesSoFar)
{
    const size_t slash = word.find('/');
    int64_t ref = 0;
    if (!modeltext::wordToInt(word.substr(0, slash), ref))
        return kBadReference;
    if (ref > 0 && ref <= INT32_MAX)
        return int32_t(ref - 1); // checked against the final table later
    if (ref < 0 && -ref <= int64_t(verticesSoFar))
        return int32_t(int64_t(verticesSoFar) + ref);
    return kBadReference;
}

// Point in the polygon's own plane: the normal's largest axis is dropped, the
// other two taken in the order that keeps the winding's sign.
struct Plane2D {
    int axis = 2;
    double sign = 0.0; // 0 for a polygon without area

    void fit(const std::vector<FPoint3>& p)
    {
        FPoint3 n(0, 0, 0);
        for (size_t i = 0; i < p.size(); ++i) {
            const FPoint3& a = p[i];
            const FPoint3& b = p[(i + 1) % p.size()];
            n.x += (a.y - b.y) * (a.z + b.z);
            n.y += (a.z - b.z) * (a.x + b.x);
            n.z += (a.x - b.x) * (a.y + b.y);
        }
        const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        axis = (az >= ax && az >= ay) ? 2 : (ax >= ay ? 0 : 1);
        const double along = n[axis];
        sign = along > 0 ? 1.0 : (along < 0 ? -1.0 : 0.0);
    }
    double u(const FPoint3& p) const { return p[(axis + 1) % 3]; }
    double v(const FPoint3& p) const { return p[(axis + 2) % 3]; }
    // Positive when a, b, c turn the polygon's way.
    double turn(const FPoint3& a, const FPoint3& b, const FPoint3& c) const
    {
        return sign * ((u(b) - u(a)) * (v(c) - v(a)) - (v(b) - v(a)) * (u(c) - u(a)));
    }
};

bool samePlace(const FPoint3& a, const FPoint3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Cuts a polygon of checked vertex indices into triangles. Each cut takes the
// corner of smallest angle among the convex corners whose triangle holds no
// other corner, so no triangle leaves the polygon; a polygon without such a
// corner (no area, or crossing itself) falls back to the smallest angle alone.
// Corners are kept ordered by angle, and the containment tests of one polygon
// have a budget, so a face of a million corners still ends in good time.
class PolygonClipper {
public:
    explicit PolygonClipper(zoltVolume& model)
        : m_model(model)
    {
    }

    void clip(const int32_t* index, size_t count)
    {
        if (count < 3)
            return;
        if (count == 3) {
            clipTriangle(index);
            return;
        }
        m_index.assign(index, index + count);
        m_points.resize(count);
        for (size_t i = 0; i < count; ++i)
            m_points[i] = m_model.vertices[index[i]].pointMM;
        m_plane.fit(m_points);
        m_prev.resize(count);
        m_next.resize(count);
        m_angle.resize(count);
        m_reflex.assign(count, 0);
        m_ear.assign(count, 0);
        m_byAngle.clear();
        m_earsByAngle.clear();
        m_reflexList.clear();
        m_listed.assign(count, 0);
        m_reflexCount = 0;
        m_budget = kContainmentBudget + 64 * int64_t(count);
        m_earsOnly = true;
        for (size_t i = 0; i < count; ++i) {
            m_prev[i] = (i + count - 1) % count;
            m_next[i] = (i + 1) % count;
        }
        for (size_t i = 0; i < count; ++i) {
            m_angle[i] = angleAt(i);
            m_byAngle.insert({m_angle[i], i});
            setReflex(i, turnsBack(i));
        }
        for (size_t i = 0; i < count && m_earsOnly; ++i)
            setEar(i, isEar(i));

        for (size_t left = count; left >= 3; --left) {
            // Earliest corner of strictly smallest angle, among the ears
            // while there are any.
            if (m_earsByAngle.empty())
                m_earsOnly = false; // no clean cut left: fall back to the angle alone
            const size_t chosen = (m_earsOnly ? m_earsByAngle : m_byAngle).begin()->second;
            const size_t p = m_prev[chosen], n = m_next[chosen];
            append(m_index[chosen], m_index[n], m_index[p]);
            m_byAngle.erase({m_angle[chosen], chosen});
            setEar(chosen, false);
            setReflex(chosen, false);
            m_next[p] = n;
            m_prev[n] = p;
            for (size_t c : {p, n}) {
                m_byAngle.erase({m_angle[c], c});
                setEar(c, false);
                m_angle[c] = angleAt(c);
                m_byAngle.insert({m_angle[c], c});
                setReflex(c, turnsBack(c));
            }
            if (m_earsOnly)
                for (size_t c : {p, n})
                    setEar(c, isEar(c));
        }
    }

private:
    using ByAngle = std::set<std::pair<double, size_t>>;
    // Enough for every face a modelling tool writes; beyond it the work per
    // byte of the file stays bounded.
    static constexpr int64_t kContainmentBudget = 1'000'000;

    void clipTriangle(const int32_t* idx)
    {
        double smallest = FLT_MAX;
        int chosen = 0;
        for (int i = 0; i < 3; ++i) {
            const double a = ModelIO::getAngle(idx[i], idx[(i + 1) % 3], idx[(i + 2) % 3], &m_model);
            if (a < smallest) {
                smallest = a;
                chosen = i;
            }
        }
        append(idx[chosen], idx[(chosen + 1) % 3], idx[(chosen + 2) % 3]);
    }

    double angleAt(size_t i) const
    {
        return ModelIO::getAngle(m_index[i], m_index[m_next[i]], m_index[m_prev[i]], &m_model);
    }

    bool turnsBack(size_t i) const
    {
        return m_plane.turn(m_points[m_prev[i]], m_points[i], m_points[m_next[i]]) <= 0;
    }

    // Reflex corners are listed for the containment tests; entries that turned
    // convex or were cut off stay until the list is mostly such entries.
    void setReflex(size_t i, bool reflex)
    {
        if (m_reflex[i] == reflex)
            return;
        m_reflex[i] = reflex;
        m_reflexCount += reflex ? 1 : -1;
        if (reflex && !m_listed[i]) {
            m_listed[i] = 1;
            m_reflexList.push_back(i);
        }
        if (m_reflexList.size() > 2 * m_reflexCount + 64) {
            size_t kept = 0;
            for (size_t j : m_reflexList) {
                if (m_reflex[j])
                    m_reflexList[kept++] = j;
                else
                    m_listed[j] = 0;
            }
            m_reflexList.resize(kept);
        }
    }

    void setEar(size_t i, bool ear)
    {
        if (m_ear[i] == ear)
            return;
        m_ear[i] = ear;
        if (ear)
            m_earsByAngle.insert({m_angle[i], i});
        else
            m_earsByAngle.erase({m_angle[i], i});
    }

    bool isEar(size_t i)
    {
        if (m_reflex[i])
            return false;
        if (m_budget < 0) {
            m_earsOnly = false; // spent: the smallest angle alone decides from here
            return false;
        }
        const size_t p = m_prev[i], n = m_next[i];
        const FPoint3& a = m_points[p];
        const FPoint3& b = m_points[i];
        const FPoint3& c = m_points[n];
        // Only a reflex corner can lie in a convex corner's triangle first.
        m_budget -= int64_t(m_reflexList.size());
        for (size_t j : m_reflexList) {
            if (!m_reflex[j] || j == p || j == n)
                continue;
            const FPoint3& q = m_points[j];
            if (samePlace(q, a) || samePlace(q, b) || samePlace(q, c))
                continue;
            if (m_plane.turn(a, b, q) >= 0 && m_plane.turn(b, c, q) >= 0 && m_plane.turn(c, a, q) >= 0)
                return false;
        }
        return true;
    }

    void append(int32_t a, int32_t b, int32_t c)
    {
        if (a == b || b == c || a == c)
            return; // a corner repeated: nothing to draw or link
        m_model.faces.emplace_back();
        VolumeFace& f = m_model.faces.back();
        f.vertexIndex[0] = a;
        f.vertexIndex[1] = b;
        f.vertexIndex[2] = c;
    }

    zoltVolume& m_model;
    Plane2D m_plane;
    std::vector<int32_t> m_index;
    std::vector<FPoint3> m_points;
    std::vector<size_t> m_prev, m_next;
    std::vector<double> m_angle;
    std::vector<char> m_reflex, m_ear;
    ByAngle m_byAngle;
    ByAngle m_earsByAngle;
    std::vector<size_t> m_reflexList;
    std::vector<char> m_listed;
    size_t m_reflexCount = 0;
    int64_t m_budget = 0;
    bool m_earsOnly = true;
};

} // namespace

double ModelIO::getAngle(int corner, int next, int previous, const zoltVolume* model)
{
    const FPoint3& c = model->vertices[corner].pointMM;
    const FPoint3 e1 = model->vertices[previous].pointMM - c;
    const FPoint3 e2 = model->vertices[next].pointMM - c;
    if (e1.length() == 0.0 || e2.length() == 0.0)
        return 0.0;
    const double pi = 3.141592653589793;
    return std::fabs(std::atan2(e1.y, e1.x) - std::atan2(e2.y, e2.x)) * 180.0 / pi;
}

bool ModelIO::loadModelOBJ(const char* path)
{
    return loadVolumeOBJ_ascii(path);
}

bool ModelIO::loadVolumeOBJ_ascii(const char* path)
{
    if (stopAsked())
        return false;
    zoltVolume* model = currentVolume;
    model->faces.clear();

    std::unique_ptr<FILE, FileCloser> f(profiles::openRegularFileStream(path));
    if (!f) {
        setFailure(modelwords::readerSaid(QT_TRANSLATE_NOOP("ModelReader", "the file cannot be read")), true);
        return false;
    }

    // Faces are kept as corner lists until the file ends: a positive
    // reference may name a vertex that comes later.
    std::vector<int32_t> corners;
    std::vector<size_t> polygonStart;
    std::vector<int32_t> polygon;
    int64_t dropped = 0;

    char* buffer = nullptr;
    size_t capacity = 0;
    ssize_t length;
    qint64 position = 0;
    int64_t lineNumber = 0;
    bool ok = true;
    while ((length = getline(&buffer, &capacity, f.get())) > 0) {
        position += length;
        ++lineNumber;
        const std::string_view line(buffer, size_t(length));
        std::string_view first;
        forEachWord(line, [&](std::string_view w) {
            first = w;
            return false;
        });
        if (first == "v") {
            double xyz[3] = {0.0, 0.0, 0.0};
            int n = -1;
            forEachWord(line, [&](std::string_view w) {
                if (n >= 0 && !modeltext::wordToDouble(w, xyz[n]))
                    xyz[n] = 0.0; // no number reads as 0, as atof has it
                return ++n < 3;
            });
            const FPoint3 p(xyz[0], xyz[1], xyz[2]);
            if (!micrometresFit(p)) {
                acceptPoint(p, CornerPlace::Line, lineNumber);
                ok = false;
                break;
            }
            model->vertices.emplace_back(p);
        } else if (first == "f") {
            polygon.clear();
            bool bad = false;
            bool head = true;
            const size_t verticesSoFar = model->vertices.size();
            forEachWord(line, [&](std::string_view w) {
                if (head) {
                    head = false;
                    return true;
                }
                const int32_t idx = cornerIndex(w, verticesSoFar);
                bad = bad || idx == kBadReference;
                polygon.push_back(idx);
                return true;
            });
            if (bad) {
                ++dropped;
            } else if (polygon.size() >= 3) {
                polygonStart.push_back(corners.size());
                corners.insert(corners.end(), polygon.begin(), polygon.end());
            }
        }
        updateReadProgress(position);
        if (stopAsked()) {
            ok = false;
            break;
        }
    }
    std::free(buffer);
    f.reset();
    if (!ok)
        return false;

    polygonStart.push_back(corners.size());
    const int64_t vertexCount = int64_t(model->vertices.size());
    model->faces.reserve(corners.size() >= 2 * (polygonStart.size() - 1) ? corners.size() - 2 * (polygonStart.size() - 1) : 0);
    PolygonClipper clipper(*model);
    for (size_t p = 0; p + 1 < polygonStart.size(); ++p) {
        const int32_t* idx = corners.data() + polygonStart[p];
        const size_t count = polygonStart[p + 1] - polygonStart[p];
        bool inTable = true;
        for (size_t i = 0; i < count; ++i)
            inTable = inTable && idx[i] < vertexCount;
        if (!inTable) {
            ++dropped;
            continue;
        }
        clipper.clip(idx, count);
    }
    std::vector<int32_t>().swap(corners);

    return finishIndexedLeavingOut(
        path, dropped, QT_TRANSLATE_NOOP("ModelReader", "a vertex reference is 0 or outside the vertex list"), false);
}
