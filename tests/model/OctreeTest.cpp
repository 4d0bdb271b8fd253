/*
 * Builds small plates of models from triangle lists and checks how an OctreeNode divides the space
 * around them and which leaves it reports where the surfaces of two models meet. A tree test first
 * gives the root its models with either an error in millimetres or a depth, then calls buildTree,
 * then getCriticalNodes, and reads the results from the root's public fields. Two groups of tests
 * skip that path and set a node's box by hand, to check the octant corners and the triangle-box
 * overlap on their own. Others pass bad errors, points or depths and expect the root to stay
 * undivided.
 */
#include "ShellFixtures.h"
#include "model/OctreeNode.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <list>

namespace {

using namespace shellfixtures;

struct Placement {
    const char* name;
    std::vector<Tri> first;
    std::vector<Tri> second;
    // Halvings needed to bring the diagonal of the root cube below the error of 1. The overlapping
    // cubes span 14 along x, so the diagonal is 24.2; four halvings leave 1.52 and five leave
    // 0.76, hence 5. The hollow cube's edge of 50 gives 86.6, and seven halvings leave 0.68.
    int depth;
    // Whether some leaf holds faces of both models. A cube wholly inside the hollow one still
    // counts as false, because the nearest surfaces are 20 apart and the leaves are about 0.4
    // wide.
    bool critical;
};

void PrintTo(const Placement& p, std::ostream* os) { *os << p.name; }

class OctreePlacements : public ::testing::TestWithParam<Placement> {};

TEST_P(OctreePlacements, FindsCriticalLeavesOnlyWhereSurfacesMeet)
{
    const Placement& c = GetParam();
    std::list<zoltVolume> plate;
    plate.push_back(buildModel(c.first));
    plate.push_back(buildModel(c.second));

    OctreeNode root;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(root.setModels_maxError(plate, 1.0, true));
    root.buildTree();
    root.getCriticalNodes();
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(root.maxDepth, c.depth);
    EXPECT_NE(out.find("max depth : " + std::to_string(c.depth) + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("num critical node : " + std::to_string(root.criticalNodes.size()) + "\n"), std::string::npos);
    EXPECT_EQ(out.find("critical node is not max depth!"), std::string::npos);
    EXPECT_EQ(!root.criticalNodes.empty(), c.critical);
    for (const OctreeNode* leaf : root.criticalNodes) {
        EXPECT_EQ(leaf->level, c.depth);
        EXPECT_FALSE(leaf->facets[0].empty());
        EXPECT_FALSE(leaf->facets[1].empty());
        EXPECT_TRUE(leaf->children.empty());
    }
    std::vector<OctreeNode*> walked;
    root.getLeafNodes(walked);
    // A root that was not divided keeps leafNodes empty, so the walk is compared only after a
    // division. The comparison is of pointers in order, so both lists must name the same nodes in
    // the same sequence.
    if (root.children.empty())
        EXPECT_TRUE(root.leafNodes.empty());
    else
        EXPECT_EQ(walked, root.leafNodes);
    // Subdivided nodes drop their own face lists.
    EXPECT_TRUE(root.facets[0].empty() || root.children.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Plates, OctreePlacements,
    ::testing::Values(
        // Root edge 25 mm, diagonal 43.3 mm: six halvings bring it below 1 mm.
        Placement{"CubesFiveMillimetresApart", cubeTriangles(FPoint3(0, 0, 0), 10), cubeTriangles(FPoint3(15, 0, 0), 10),
                  6, false},
        Placement{"CubesSharingAFace", cubeTriangles(FPoint3(0, 0, 0), 10), cubeTriangles(FPoint3(10, 0, 0), 10), 6,
                  true},
        Placement{"CubesOverlapping", cubeTriangles(FPoint3(0, 0, 0), 10), cubeTriangles(FPoint3(4, 3, 2), 10), 5, true},
        Placement{"CubeInsideHollowCube", cubeTriangles(FPoint3(20, 20, 20), 10), cubeTriangles(FPoint3(0, 0, 0), 50), 7,
                  false},
        // Both fit in a box whose diagonal is below the error: never subdivided.
        Placement{"TinyModels", cubeTriangles(FPoint3(0, 0, 0), 0.2), cubeTriangles(FPoint3(0.2, 0, 0), 0.2), 0,
                  false}),
    [](const ::testing::TestParamInfo<Placement>& i) { return std::string(i.param.name); });

TEST(Octree, OneModelAloneIsNeverSubdivided)
{
    std::list<zoltVolume> plate;
    plate.push_back(buildModel(cubeTriangles(FPoint3(0, 0, 0), 10)));
    OctreeNode root;
    // The error of 1 would call for five halvings of a 10 mm cube (diagonal 17.3), so it is the
    // lack of a second model that stops the division.
    ASSERT_TRUE(root.setModels_maxError(plate, 1.0, true));
    root.buildTree();
    root.getCriticalNodes();
    EXPECT_TRUE(root.children.empty());
    EXPECT_TRUE(root.leafNodes.empty());
    EXPECT_TRUE(root.criticalNodes.empty());
}

TEST(Octree, BoxAndDepthWithoutCubeFlag)
{
    // Bounds 3 x 4 x 0: diagonal exactly 5, so an error of 5 still halves once.
    std::vector<zoltVolume> plate;
    plate.push_back(buildModel({Tri{FPoint3(0, 0, 0), FPoint3(3, 0, 0), FPoint3(3, 4, 0)}}));
    OctreeNode root;
    ASSERT_TRUE(root.setModels_maxError(plate, 5.0, false));
    EXPECT_EQ(root.maxDepth, 1);
    // Without the cube flag the box keeps the extents of the model, even a flat one of height 0,
    // instead of taking the longest for all three axes.
    EXPECT_DOUBLE_EQ(root.size.x, 3);
    EXPECT_DOUBLE_EQ(root.size.y, 4);
    EXPECT_DOUBLE_EQ(root.size.z, 0);
    EXPECT_DOUBLE_EQ(root.center.y, 2);
    EXPECT_DOUBLE_EQ(root.blf.x, 0);
    ASSERT_EQ(root.facets.size(), 1u);
    EXPECT_EQ(root.facets[0], std::vector<int>{0});

    OctreeNode fixed;
    // setModels takes the depth itself, so no error enters into it.
    ASSERT_TRUE(fixed.setModels(plate, 3, false));
    EXPECT_EQ(fixed.maxDepth, 3);
}

TEST(Octree, OctantCornersGoRoundZThenRepeatAbove)
{
    OctreeNode node;
    node.blf = FPoint3(0, 0, 0);
    node.size = FPoint3(4, 4, 4);
    // The corners go round the lower square, so index 2 is (2, 2) and index 3 is (0, 2), not the
    // order that counting in binary would give. Adding 4 to an index keeps x and y and raises z by
    // half the size.
    const FPoint3 expected[8] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 2}, {2, 0, 2}, {2, 2, 2}, {0, 2, 2}};
    for (int j = 0; j < 8; ++j) {
        const FPoint3 c = node.calcSubBLF(j);
        EXPECT_EQ(c.x, expected[j].x) << j;
        EXPECT_EQ(c.y, expected[j].y) << j;
        EXPECT_EQ(c.z, expected[j].z) << j;
    }
}

struct TriangleCase {
    const char* name;
    Tri tri;
    bool overlaps;
};

class TriangleBox : public ::testing::TestWithParam<TriangleCase> {};

TEST_P(TriangleBox, SeparatingAxesDecide)
{
    zoltVolume model = buildModel({GetParam().tri});
    OctreeNode node;
    node.center = FPoint3(0, 0, 0);
    node.halfSize = FPoint3(1, 1, 1);
    EXPECT_EQ(node.isOverlapWithTriangle(&model, 0), GetParam().overlaps);
}

// Touching counts as overlap: a triangle at z = 1 overlaps and one at z = 1.001 does not. In the
// last two cases the bounds of the triangle overlap the box, so other axes must separate them.
// PastTheCorner has its near edge on x + y = 2.4 while the box reaches 2; PlaneMissesCorner lies
// on x + y + z = 3.5 while the box corner reaches 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, TriangleBox,
    ::testing::Values(
        TriangleCase{"InFacePlane", Tri{FPoint3(-0.5, -0.5, 1), FPoint3(0.5, -0.5, 1), FPoint3(0, 0.5, 1)}, true},
        TriangleCase{"JustAbove", Tri{FPoint3(-0.5, -0.5, 1.001), FPoint3(0.5, -0.5, 1.001), FPoint3(0, 0.5, 1.001)},
                     false},
        TriangleCase{"CuttingThrough", Tri{FPoint3(-5, -5, 0), FPoint3(5, -5, 0), FPoint3(0, 5, 0)}, true},
        TriangleCase{"LargeAroundTheBox", Tri{FPoint3(-50, -50, 0.5), FPoint3(50, -50, 0.5), FPoint3(0, 50, 0.5)}, true},
        // Its bounds reach the box corner but the slanted edge passes outside.
        TriangleCase{"PastTheCorner", Tri{FPoint3(1.5, 0.9, 0), FPoint3(0.9, 1.5, 0), FPoint3(3, 3, 0)}, false},
        TriangleCase{"PlaneMissesCorner", Tri{FPoint3(3.5, 0, 0), FPoint3(0, 3.5, 0), FPoint3(0, 0, 3.5)}, false}),
    [](const ::testing::TestParamInfo<TriangleCase>& i) { return std::string(i.param.name); });

// Inputs that once made the depth loop run forever or read unset bounds are
// refused: the root stays a leaf with nothing critical.
struct RefusalCase {
    const char* name;
    double maxError;
    double badCoordinate; // 0 keeps the points as built
    bool firstHasWorldPoints;
    bool secondHasWorldPoints;
};

class OctreeRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(OctreeRefusals, NoEndlessLoopAndNoCriticalLeaf)
{
    const RefusalCase& c = GetParam();
    std::list<zoltVolume> plate;
    plate.push_back(buildModel(cubeTriangles(FPoint3(0, 0, 0), 10)));
    plate.push_back(buildModel(cubeTriangles(FPoint3(5, 5, 5), 10)));
    // NaN compares unequal to 0, so the NaN case takes this branch as well.
    if (c.badCoordinate != 0)
        plate.back().worldPoints[3].y = c.badCoordinate;
    if (!c.firstHasWorldPoints)
        plate.front().worldPoints.clear();
    // Two points are left rather than none, so the list is not empty but is too short for the
    // model's faces.
    if (!c.secondHasWorldPoints)
        plate.back().worldPoints.resize(2);

    OctreeNode root;
    testing::internal::CaptureStderr();
    const bool accepted = root.setModels_maxError(plate, c.maxError, true);
    const std::string err = testing::internal::GetCapturedStderr();
    root.buildTree();
    root.getCriticalNodes();
    EXPECT_TRUE(root.criticalNodes.empty());
    EXPECT_TRUE(root.children.empty());
    // Holds for the two cases where exactly one model lacks usable world points; the other seven
    // must be refused.
    if (c.firstHasWorldPoints != c.secondHasWorldPoints && c.maxError > 0 && c.badCoordinate == 0) {
        // One usable model: the box is its own and the other is left out.
        EXPECT_TRUE(accepted);
        EXPECT_DOUBLE_EQ(root.size.x, 10);
        EXPECT_DOUBLE_EQ(root.center.x, c.firstHasWorldPoints ? 5 : 10);
    } else {
        EXPECT_FALSE(accepted);
        EXPECT_FALSE(err.empty());
    }
}

// OverflowingBox uses a finite coordinate, but a cube with that edge has a diagonal of about
// 2.9e308, past the largest double of about 1.8e308.
INSTANTIATE_TEST_SUITE_P(
    Cases, OctreeRefusals,
    ::testing::Values(RefusalCase{"ZeroError", 0.0, 0, true, true}, RefusalCase{"NegativeError", -1.0, 0, true, true},
                      RefusalCase{"NanError", std::nan(""), 0, true, true},
                      RefusalCase{"NanPoint", 1.0, std::nan(""), true, true},
                      RefusalCase{"InfinitePoint", 1.0, std::numeric_limits<double>::infinity(), true, true},
                      RefusalCase{"OverflowingBox", 1.0, 1.7e308, true, true},
                      RefusalCase{"NoWorldPointsAnywhere", 1.0, 0, false, false},
                      RefusalCase{"FirstWithoutWorldPoints", 1.0, 0, false, true},
                      RefusalCase{"SecondWithTooFewWorldPoints", 1.0, 0, true, false}),
    [](const ::testing::TestParamInfo<RefusalCase>& i) { return std::string(i.param.name); });

TEST(Octree, EmptyListLeavesRootUnsetAndClearDropsTree)
{
    OctreeNode root;
    EXPECT_FALSE(root.setModels_maxError(std::list<zoltVolume>(), 1.0, true));
    EXPECT_TRUE(root.models.empty());

    std::list<zoltVolume> plate;
    plate.push_back(buildModel(cubeTriangles(FPoint3(0, 0, 0), 10)));
    plate.push_back(buildModel(cubeTriangles(FPoint3(10, 0, 0), 10)));
    ASSERT_TRUE(root.setModels_maxError(plate, 2.0, true));
    root.buildTree();
    root.getCriticalNodes();
    ASSERT_FALSE(root.criticalNodes.empty());
    EXPECT_EQ(root.criticalNodes[0]->getRootNode(), &root);
    // The two leaf lists point at nodes of the tree, so they have to be emptied together with the
    // children.
    root.clear();
    EXPECT_TRUE(root.children.empty());
    EXPECT_TRUE(root.leafNodes.empty());
    EXPECT_TRUE(root.criticalNodes.empty());
}

TEST(Octree, NegativeDepthIsRefused)
{
    std::vector<zoltVolume> plate;
    plate.push_back(buildModel(cubeTriangles(FPoint3(0, 0, 0), 10)));
    plate.push_back(buildModel(cubeTriangles(FPoint3(10, 0, 0), 10)));
    OctreeNode root;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(root.setModels(plate, -1, true));
    testing::internal::GetCapturedStderr();
    root.buildTree();
    EXPECT_TRUE(root.children.empty());
}

} // namespace
