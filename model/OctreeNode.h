#pragma once
// Overlap test of placed models: an octree that subdivides only where the
// surfaces of two or more models share a box.
#include "engine/Geometry.h"

#include <functional>
#include <list>
#include <vector>

class zoltVolume;

class OctreeNode {
public:
    OctreeNode();
    ~OctreeNode();
    OctreeNode(const OctreeNode&) = delete;
    OctreeNode& operator=(const OctreeNode&) = delete;

    // Each returns false, leaving a root that finds nothing, when the models
    // give no usable box (no world points, coordinates not finite) or the error
    // bound is not positive.
    bool setModels_maxError(const std::list<zoltVolume>& volumes, double maxError, bool cube);
    bool setModels_maxError(const std::vector<zoltVolume>& volumes, double maxError, bool cube);
    bool setModels(const std::vector<zoltVolume>& volumes, int depth, bool cube);
    bool initailize(double maxError, bool cube);
    bool initailize(int depth, bool cube);

    // Returns false when `stopped` answered true: the tree is then unfinished
    // and says nothing about overlap. Asked before each box is filled.
    bool buildTree(const std::function<bool()>& stopped = {});
    FPoint3 calcSubBLF(int j) const;
    void calcIntersectedFacet();
    void getLeafNodes(std::vector<OctreeNode*>& list);
    void getCriticalNodes();

    bool isOverlapWithTriangle(const zoltVolume* model, int face) const;
    bool axisTest_x01(double a, double b, double fa, double fb, const FPoint3& v0, const FPoint3& v2) const;
    bool axisTest_x2(double a, double b, double fa, double fb, const FPoint3& v0, const FPoint3& v1) const;
    bool axisTest_y02(double a, double b, double fa, double fb, const FPoint3& v0, const FPoint3& v2) const;
    bool axisTest_y1(double a, double b, double fa, double fb, const FPoint3& v0, const FPoint3& v1) const;
    bool axisTest_z12(double a, double b, double fa, double fb, const FPoint3& v1, const FPoint3& v2) const;
    bool axisTest_z0(double a, double b, double fa, double fb, const FPoint3& v0, const FPoint3& v1) const;
    static void findMinMax(double x0, double x1, double x2, double& min, double& max);
    static bool planeBoxOverlap(const FPoint3& normal, const FPoint3& vertex, const FPoint3& maxbox);

    OctreeNode* getRootNode();
    void clear();

    // How many models have triangles in this box.
    int modelsWithFaces() const;

    std::vector<std::vector<int>> facets;
    OctreeNode* parent = nullptr;
    std::vector<OctreeNode*> children;
    std::vector<OctreeNode*> leafNodes;
    std::vector<OctreeNode*> criticalNodes;
    std::vector<const zoltVolume*> models;
    FPoint3 size;
    FPoint3 halfSize;
    FPoint3 blf;
    FPoint3 center;
    int maxDepth = 0;
    int level = 0;

private:
    bool setBox(bool cube);
    void fillRootFacets();
};
