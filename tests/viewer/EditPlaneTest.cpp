/*
 * Checks the geometry that the edit plane derives from a support grid. Most tests build a small
 * grid with makeGrid, point a SupportEditor at it with setZ, let the plane fill its lists with
 * updateBufferData, and then compare points, indices, pins, outline and colours directly, without
 * looking at pixels. Later changes go through updateColorData or updateCells, which must agree
 * with a full rebuild. The last test reaches the same plane through the viewer's SetLayer. Grid
 * and editor heights are in thousandths of a millimetre, the plane's in millimetres.
 */
#include "ViewerFixture.h"

#include "slicer/SupportEditor.h"
#include "slicer/SupportStorage.h"
#include "viewer/VboEditPlane.h"

#include <cmath>

namespace {

// A grid of w x h cells, all empty; cells listed as (column, row) get the
// occupancy bit and crossings at the given heights (mm), enabled as given;
// outline, in cells, is the models' outline.
struct GridCell {
    // The two lists run in parallel: enabled holds one flag for each height, in the same order.
    int col, row;
    std::vector<double> heights;
    std::vector<bool> enabled;
};

SupportStorage makeGrid(int w, int h, const std::vector<GridCell>& cells, const ClipperLib::Path& outline = {})
{
    SupportStorage s;
    s.generated = true;
    s.gridWidth = w;
    s.gridHeight = h;
    // Thousandths of a millimetre: cell (0, 0) sits at (-20, 10) mm and neighbouring cells are 0.4
    // mm apart.
    s.gridOffset = ClipperLib::IntPoint(-20000, 10000);
    s.gridScale = 400;
    // The three arrays share the index from cellIndex, so they must have the same size.
    s.grid.assign(size_t(w * h), {});
    s.enabled.assign(size_t(w * h), {});
    s.occupied.assign(size_t(w * h), false);
    for (const GridCell& c : cells) {
        const size_t k = size_t(s.cellIndex(c.col, c.row));
        s.occupied[k] = true;
        for (double z : c.heights) {
            SupportPoint p;
            p.z = int32_t(z * 1000);
            s.grid[k].push_back(p);
        }
        s.enabled[k] = c.enabled;
    }
    if (!outline.empty()) {
        ClipperLib::Path corners = outline;
        s.modelBoxes.add(engine::PolygonRef(corners));
    }
    return s;
}

struct PlaneCase {
    const char* name;
    std::vector<GridCell> cells;
    int points, indices;
};

class EditPlaneShape : public ::testing::TestWithParam<PlaneCase> {};

TEST_P(EditPlaneShape, PointsPerOccupiedCellTrianglesPerFullSquare)
{
    SupportStorage grid = makeGrid(6, 6, GetParam().cells);
    SupportEditor editor;
    // The editor keeps working on this grid through the pointer, so the grid must outlive its use.
    editor.setZ(&grid, 0);
    VboEditPlane plane;
    plane.updateBufferData(grid, editor, 0.0);
    EXPECT_EQ(plane.pointCount(), GetParam().points);
    EXPECT_EQ(plane.indexCount(), GetParam().indices);
}

// Four cells in a square give 4 points and two triangles, hence 6 indices. With one corner missing
// the 3 points stay but no triangle is made, not even a single one.
INSTANTIATE_TEST_SUITE_P(Cases, EditPlaneShape, ::testing::Values(
    PlaneCase{"fullSquare", {{2, 2, {}, {}}, {3, 2, {}, {}}, {2, 3, {}, {}}, {3, 3, {}, {}}}, 4, 6},
    PlaneCase{"oneCellMissing", {{2, 2, {}, {}}, {3, 2, {}, {}}, {2, 3, {}, {}}}, 3, 0},
    PlaneCase{"none", {}, 0, 0}),
    [](const ::testing::TestParamInfo<PlaneCase>& info) { return std::string(info.param.name); });

TEST(EditPlaneGeometry, CellsSitAtOffsetPlusScaleAndTheOutlineCloses)
{
    SupportStorage grid = makeGrid(6, 8, {{3, 5, {}, {}}, {0, 0, {}, {}}}, {{0, 0}, {5, 0}, {5, 7}, {0, 7}});
    SupportEditor editor;
    editor.setZ(&grid, 1500);
    VboEditPlane plane;
    plane.updateBufferData(grid, editor, 1.5);

    // pointOfCell leads from a cell index to the cell's place in points(); an occupied cell must
    // have one, so it is checked before use as an index.
    const int k = plane.pointOfCell()[size_t(grid.cellIndex(3, 5))];
    ASSERT_GE(k, 0);
    const QVector3D p = plane.points()[size_t(k)];
    // Cell (3, 5) gives x = -20 + 3 * 0.4 = -18.8 and y = 10 + 5 * 0.4 = 12.
    EXPECT_NEAR(p.x(), -18.8, 1e-4);
    EXPECT_NEAR(p.y(), 12.0, 1e-4);
    EXPECT_NEAR(p.z(), 1.5, 1e-6);
    const QVector3D origin = plane.points()[size_t(plane.pointOfCell()[0])];
    EXPECT_NEAR(origin.x(), -20.0, 1e-4);
    EXPECT_NEAR(origin.y(), 10.0, 1e-4);

    // Four corners give four segments; the last runs from the last corner back to the first.
    ASSERT_EQ(plane.outline().size(), 8u);
    // Segments are stored as pairs of end points, so entries 6 and 7 are the fourth segment. Its
    // start is corner (0, 7), at y = 10 + 2.8.
    const QVector3D from = plane.outline()[6], to = plane.outline()[7];
    EXPECT_NEAR(from.x(), -20.0, 1e-4);
    EXPECT_NEAR(from.y(), 10.0 + 7 * 0.4, 1e-4);
    EXPECT_NEAR(to.x(), -20.0, 1e-4);
    EXPECT_NEAR(to.y(), 10.0, 1e-4);
    for (const QVector3D& end : plane.outline())
        EXPECT_NEAR(end.z(), 1.5, 1e-6);
}

TEST(EditPlanePins, OnePinPerEnabledPointDownToTheNextOrThePlate)
{
    SupportStorage grid = makeGrid(5, 5, {{2, 2, {1.0, 2.0, 3.0}, {false, true, true}}}, {{1, 1}, {4, 1}, {2, 4}});
    SupportEditor editor;
    editor.setZ(&grid, 0);
    VboEditPlane plane;
    plane.updateBufferData(grid, editor, 0.0);
    // Two of the three points are enabled, and each pin has two ends: 2 * 2 = 4. Enabling the
    // lowest point below makes it 6.
    EXPECT_EQ(plane.pinPointCount(), 4);
    EXPECT_EQ(plane.outlinePointCount(), 6) << "a closed triangle: three segments";
    grid.enabled[size_t(grid.cellIndex(2, 2))][0] = true;
    const int points = plane.pointCount(), indices = plane.indexCount();
    // Rebuilds the pins from the changed flags, while points and triangles, which depend on
    // occupancy, must stay as they are.
    plane.updateColorData(grid, editor, 0.0);
    EXPECT_EQ(plane.pinPointCount(), 6);
    EXPECT_EQ(plane.pointCount(), points);
    EXPECT_EQ(plane.indexCount(), indices);
}

struct Stroke {
    double x, y; // mm
    bool on;
};

// A brush stroke followed by a refresh of the cells within its reach leaves
// the plane exactly as a refresh of the whole grid does: every colour, every
// pin and the pins' order.
TEST(EditPlaneStroke, CellsWithinReachMatchAWholeRefresh)
{
    // Leaves every seventh diagonal empty and varies heights and flags from cell to cell, so that
    // a pin or colour put in the wrong place shows up as a difference.
    std::vector<GridCell> cells;
    for (int c = 0; c < 40; ++c)
        for (int r = 0; r < 30; ++r)
            if ((c + r) % 7 != 0)
                cells.push_back({c, r, {1.0, 2.0 + (c % 3) * 0.5, 4.0}, {c % 2 == 0, r % 2 == 0, false}});
    SupportStorage grid = makeGrid(40, 30, cells);
    SupportEditor editor;
    editor.setRadius(4);
    editor.setZ(&grid, 1500);
    VboEditPlane plane;
    plane.updateBufferData(grid, editor, 1.5);
    // Cell (c, r) lies at x = -20 + 0.4 c, y = 10 + 0.4 r: the middle, a corner, past the left edge, the last row.
    const Stroke strokes[] = {{-12.0, 16.0, true}, {-12.0, 16.0, false}, {-19.6, 10.4, true},
                              {-20.8, 14.0, false}, {-5.0, 21.6, true}, {-10.0, 18.0, false}};
    for (const Stroke& s : strokes) {
        // Kept to prove that the stroke changed something; otherwise a refresh that does nothing
        // would also match.
        const std::vector<QVector3D> before = plane.pins();
        if (s.on)
            editor.Enable(s.x, s.y);
        else
            editor.Disable(s.x, s.y);
        // Finds the cell under the brush: (-12, 16) gives column 8000 / 400 = 20 and row 6000 /
        // 400 = 15. Floor also rounds down left of the grid, where the column is negative.
        const int col = int(std::floor((s.x * 1000 + 20000) / 400)), row = int(std::floor((s.y * 1000 - 10000) / 400));
        // Two cells wider than the brush radius. At radius 4 the stroke in cell (20, 15) refreshes
        // columns 14 to 26 and rows 9 to 21.
        const int reach = editor.getRadius() + 2;
        // The range may reach past the grid, as for the stroke at x -20.8, so updateCells has to
        // cope with bounds outside it.
        plane.updateCells(grid, editor, col - reach, row - reach, col + reach, row + reach);
        // A new plane built from the same grid and editor serves as the reference. The refreshed
        // plane is carried from stroke to stroke, so errors would add up.
        VboEditPlane whole;
        whole.updateBufferData(grid, editor, 1.5);
        EXPECT_NE(plane.pins(), before) << "stroke at " << s.x << ", " << s.y << " changed nothing";
        EXPECT_EQ(plane.pins(), whole.pins()) << "stroke at " << s.x << ", " << s.y;
        EXPECT_EQ(plane.colors(), whole.colors()) << "stroke at " << s.x << ", " << s.y;
        EXPECT_EQ(plane.pinPointCount(), whole.pinPointCount());
    }
}

TEST_F(ViewerTest, SetLayerInTheEditViewPutsThePlaneAtLayerTimesThickness)
{
    host.storage.support = makeGrid(6, 6, {{2, 2, {1.0, 3.0}, {true, false}}, {3, 2, {}, {}}, {2, 3, {}, {}}, {3, 3, {}, {}}});
    host.proc.config.layerThickness = 200;
    host.mode = ViewerHost::EditView;
    viewer->SetLayer(10);
    // Layer 10 at a thickness of 200 gives 10 * 200 = 2000, that is 2 mm.
    EXPECT_EQ(host.proc.supportEditor.getZ(), 2000);
    EXPECT_EQ(viewer->currentLayer(), 10);
    EXPECT_EQ(viewer->editPlane().pointCount(), 4);
    // The cell has points at 1 mm, enabled, and 3 mm, disabled. At 2 mm the lower one is passed
    // over and the disabled one decides the type.
    EXPECT_EQ(host.proc.supportEditor.getType(2, 2), 1) << "the lowest point at or above 2 mm is off";
    // Layer 3 would be height 600, so a value still at 2000 shows that this mode does not move the
    // editor.
    host.mode = ViewerHost::LayerView;
    viewer->SetLayer(3);
    EXPECT_EQ(host.proc.supportEditor.getZ(), 2000) << "the layer view leaves the edit height";
}

} // namespace
