#pragma once
// Finds the face across each edge of a model's faces. An edge met by many
// faces (a triangle repeated thousands of times, a wide fan) is sorted out
// once for all its faces, so linking stays linear in the face count instead
// of walking every face at a vertex for every edge there.
#include "model/zoltVolume.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace facelink {

// The angle test around edge p->q, from the side of a face whose third
// corner is known.
struct EdgeFrame {
    FPoint3 p0;
    FPoint3 e;
    FPoint3 u;
    FPoint3 r;
};

// Pairs of faces at angle 0 around their edge: counted always, one line each
// on standard error while linesLeft (when given) is above 0.
struct ZeroAngles {
    int64_t count = 0;
    int* linesLeft = nullptr;
    void add(const EdgeFrame& frame, const FPoint3& k);
};

// The face across edge idx0->idx1 other than notFaceIdx, or -1, walking the
// face list of idx0: among several, the first met turning around the edge
// from notFaceIdx's own side. One query; linking a whole model goes through
// FaceLinker.
int acrossEdge(const zoltVolume& model, int idx0, int idx1, int notFaceIdx, ZeroAngles& zeros);

// Prints a count line for what a budget of lines left out.
void printZeroAngleCount(int64_t count, int printed);

class FaceLinker {
public:
    // The model's faces and face lists must stay as they are while it lives.
    explicit FaceLinker(const zoltVolume& model);

    // Links face i (its three neighbours), counting zero-angle pairs into
    // zeros; safe to call for different faces on several threads. False when
    // an edge starts at a crowded vertex not grouped yet: the vertex goes to
    // missing, and the face is linked again after addCrowded.
    bool link(zoltVolume& model, size_t i, int64_t& zeros, std::vector<int32_t>& missing) const;
    // Groups the edges at these crowded vertices; never while link runs.
    void addCrowded(std::vector<int32_t> vertices);
    // Prints face f's zero-angle lines, in the order of a plain walk, while
    // lines are left.
    void report(int f, int& linesLeft) const;

    // Face lists longer than this are grouped by edge.
    static constexpr size_t kCrowded = 32;

private:
    struct Choice {
        EdgeFrame frame;
        int32_t best = -1;   // first face at the smallest angle
        int32_t second = -1; // the same among the other faces
        int64_t zeros = 0;   // entries at angle 0
    };
    // The entries of p's face list that hold q, in list order, and the
    // choices made for the third corners of the faces that ask.
    struct Group {
        int32_t q = -1;
        size_t begin = 0; // its entries in Crowded::entries, or in p's list when whole
        size_t end = 0;
        bool whole = false; // every entry of p's list holds q
        std::unordered_map<int32_t, Choice> choices;
    };
    struct Crowded {
        int32_t p = -1;
        bool listSorted = true;         // else sortedCopy holds p's list sorted
        std::vector<int32_t> sortedCopy;
        std::unordered_map<int32_t, int32_t> groupOf;
        std::vector<Group> groups;
        std::vector<int32_t> entries;   // group after group
    };
    struct Ask {
        const Group* group = nullptr;
        int64_t candidates = 0;
        int32_t third = -1; // of f; -1 when f is not in p's list or has none
    };

    // The neighbour across edge p->q of face f, which holds both corners.
    int across(int p, int q, int f, int64_t& zeros, std::vector<int32_t>& missing, bool& linked) const;
    // across at a grouped vertex: kept out of the common path.
    __attribute__((noinline)) int acrossCrowded(const Crowded& c, int q, int f, int64_t& zeros) const;
    const Crowded* crowded(int p) const;
    // p's face list in increasing order: a face's entries by binary search.
    const std::vector<int32_t>& sorted(const Crowded& c) const;
    const int32_t* entriesOf(const Crowded& c, const Group& g) const;
    Ask ask(const Crowded& c, int q, int f) const;
    void build(Crowded& c) const;
    void choose(const Crowded& c, const Group& g, int third, Choice& choice) const;

    const zoltVolume& m_model;
    std::vector<Crowded> m_crowded; // by vertex index, grown by addCrowded
};

} // namespace facelink
