/*
 * Checks what the viewer paints by reading pixels back. Tests of plain mesh drawing set up an
 * OffscreenTop, call the drawing code, then call finish() and look up plate points in the returned
 * image. Other tests work on the viewer's own output: a camera call or render() refreshes
 * lastFrame, project() turns a plate position into a pixel, and the mask and outline buffers are
 * read with the viewer's context current. Pixel positions depend on the camera, so they are taken
 * after the view is set.
 */
#include "ViewerFixture.h"
#include "viewer/VboVolume.h"
#include "common/Shots.h"

#include <GL/gl.h>
#include <QOpenGLFramebufferObject>
#include "viewer/MeshOverlay.h"
#include <algorithm>

namespace {

// Draws with the view's context into a private buffer, straight from above,
// lighting off, so colours come out as set.
class OffscreenTop {
public:
    OffscreenTop(Viewer* viewer, double x0, double x1, double y0, double y1)
        : m_viewer(viewer)
    {
        // The context has to be current before the framebuffer object is created, because GL
        // objects belong to the context they are made in.
        viewer->makeCurrent(Viewer::Pass::Draw);
        QOpenGLFramebufferObjectFormat format;
        // The depth test enabled below needs a depth buffer, which the framebuffer object does not
        // have by default.
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        m_fbo.reset(new QOpenGLFramebufferObject(200, 200, format));
        m_fbo->bind();
        // Saved before the first state change, so that finish() can put back the viewport, clear
        // colour, matrix mode and enable flags. The matrices are not part of the attribute stack
        // and get their own push.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glViewport(0, 0, 200, 200);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        // With an identity model matrix the eye looks down the z axis, so of two surfaces at one
        // plate point the higher one wins the depth test. Heights from -500 to 500 mm are kept.
        glOrtho(x0, x1, y0, y1, -500, 500);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        // Blending or dithering would shift the colours, and the tests compare them exactly.
        glDisable(GL_BLEND);
        glDisable(GL_DITHER);
        glEnable(GL_DEPTH_TEST);
        m_x0 = x0, m_x1 = x1, m_y0 = y0, m_y1 = y1;
    }

    // Undoes the constructor's changes and hands over the picture. Each matrix is popped from its
    // own stack, and the attributes go last because they also restore the matrix mode. The buffer
    // is freed here, so this is called once per object; at() still works afterwards, as it needs
    // just the stored bounds.
    QImage finish()
    {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
        m_fbo->release();
        QImage image = m_fbo->toImage();
        m_fbo.reset();
        return image;
    }

    // Pixel of a plate point in the finished image.
    QPoint at(double x, double y) const
    {
        // Image rows run downwards while plate y runs upwards, hence m_y1 - y. With bounds 80..130
        // and 75..125, the point (93, 100) gives column 13 / 50 * 200 = 52 and row 25 / 50 * 200 =
        // 100.
        return QPoint(int((x - m_x0) / (m_x1 - m_x0) * 200), int((m_y1 - y) / (m_y1 - m_y0) * 200));
    }

private:
    Viewer* m_viewer;
    std::unique_ptr<QOpenGLFramebufferObject> m_fbo;
    double m_x0, m_x1, m_y0, m_y1;
};

// qRgb sets the alpha byte to 255. It is cut off here, as it is from the pixels, so that
// comparisons look at colour alone.
QRgb rgb(int r, int g, int b)
{
    return qRgb(r, g, b) & 0xffffff;
}

struct DrawingTest : ViewerTest {
    // Three 10 mm parts centred on (105, 100): at x 93, 105 and 117.
    void addParts(int firstMaterialId)
    {
        // The boxes span x 0 to 34, so centring them on 105 shifts them by 88: the first covers
        // 88..98, the second 100..110, the third 112..122.
        const int m = addModel({{0, 0, 0, 10, 10, 10}, {12, 0, 0, 10, 10, 10}, {24, 0, 0, 10, 10, 10}}, 105, 100);
        zoltVolume& model = *std::next(host.storage.volumes.begin(), m);
        // The third value of a record is the face index at which its range ends. A box has 12
        // triangles, so the ends 12, 24 and 36 give each part one record.
        model.materials = {{firstMaterialId, ModelColor(255, 0, 0), 12}, {1, ModelColor(0, 255, 0), 24},
                           {2, ModelColor(0, 0, 255), 36}};
    }
    // Samples the middle of each part's top, away from the edges. The image must come from the
    // same view, whose bounds turn plate points into pixels.
    std::vector<QRgb> partColours(const QImage& image, const OffscreenTop& view)
    {
        std::vector<QRgb> out;
        for (double x : {93.0, 105.0, 117.0})
            out.push_back(image.pixel(view.at(x, 100)) & 0xffffff);
        return out;
    }
};

// The first record says red but has id -1, so its part must show the caller's colour, 230, 240,
// 50, instead. The other two keep their record's colour.
TEST_F(DrawingTest, MaterialsInTheirColoursANegativeIdInTheCallersColour)
{
    addParts(-1);
    OffscreenTop view(viewer.get(), 80, 130, 75, 125);
    viewer->drawMeshs();
    const QImage image = view.finish();
    EXPECT_EQ(partColours(image, view), (std::vector<QRgb>{rgb(230, 240, 50), rgb(0, 255, 0), rgb(0, 0, 255)}));
    EXPECT_EQ(image.pixel(view.at(99, 100)) & 0xffffff, 0u) << "the gap between the parts stays empty";
}

// Neighbouring ranges of one colour are drawn together; a change of colour,
// of the caller's colour to a material's or back, starts a new range.
TEST_F(DrawingTest, RunsOfOneColourKeepEachPartsColour)
{
    addParts(-1);
    zoltVolume& model = host.storage.volumes.front();
    const QRgb def = rgb(230, 240, 50), red = rgb(255, 0, 0), blue = rgb(0, 0, 255);
    struct Case {
        std::vector<VolumeMaterial> materials;
        std::vector<QRgb> seen;
    };
    // In the first case ids 3 and 4 differ but share red, while the third record, also red, has a
    // negative id and must show the caller's colour: equal stored colours are not enough to join
    // ranges. In the last case the ends 12, 12, 36 leave the blue range empty, and the third
    // record covers both remaining parts.
    const Case cases[] = {
        {{{3, ModelColor(255, 0, 0), 12}, {4, ModelColor(255, 0, 0), 24}, {-1, ModelColor(255, 0, 0), 36}},
         {red, red, def}},
        {{{-1, ModelColor(0, 0, 255), 12}, {-1, ModelColor(0, 0, 0), 24}, {1, ModelColor(0, 0, 255), 36}},
         {def, def, blue}},
        {{{1, ModelColor(0, 0, 255), 12}, {-1, ModelColor(0, 0, 0), 24}, {2, ModelColor(0, 0, 255), 36}},
         {blue, def, blue}},
        // An empty range between two of one colour joins nothing it should not.
        {{{1, ModelColor(255, 0, 0), 12}, {2, ModelColor(0, 0, 255), 12}, {3, ModelColor(255, 0, 0), 36}},
         {red, red, red}},
    };
    for (const Case& c : cases) {
        model.materials = c.materials;
        // Each case gets a freshly cleared buffer, so nothing drawn for the case before can be
        // mistaken for its result.
        OffscreenTop view(viewer.get(), 80, 130, 75, 125);
        viewer->drawMeshs();
        const QImage image = view.finish();
        EXPECT_EQ(partColours(image, view), c.seen);
    }
}

// The grey replaces the colours of all three records, including the green and blue ones that would
// show for a model within range.
TEST_F(DrawingTest, OutOfRangeModelIsOnePieceInItsOwnGrey)
{
    addParts(0);
    viewer->getVolume(0)->setOutOfRange(true);
    OffscreenTop view(viewer.get(), 80, 130, 75, 125);
    viewer->drawMeshs();
    const QImage image = view.finish();
    EXPECT_EQ(partColours(image, view), (std::vector<QRgb>(3, rgb(150, 150, 150))));
}

TEST_F(DrawingTest, DrawPartOutsideTheRecordsDrawsNothing)
{
    addParts(0);
    VboVolume* v = viewer->getVolume(0);
    // Three records make 0 to 2 the valid parts; -1 and 3 lie just outside on either side. Part 1
    // is the control that shows the set-up does draw.
    for (int part : {-1, 3, 1}) {
        OffscreenTop view(viewer.get(), 80, 130, 75, 125);
        // The middle part's record is green. Seeing 10, 20, 30 there shows that drawPart, called
        // this way, leaves the colour to its caller.
        glColor3ub(10, 20, 30);
        v->drawPart(part, false);
        const QImage image = view.finish();
        const std::vector<QRgb> got = partColours(image, view);
        if (part == 1)
            EXPECT_EQ(got, (std::vector<QRgb>{0u, rgb(10, 20, 30), 0u}));
        else
            EXPECT_EQ(got, (std::vector<QRgb>(3, 0u))) << part;
    }
}

// Bright runs along a line of the grabbed frame between two pixels.
int brightRuns(const QImage& image, QPoint from, QPoint to, int threshold)
{
    // The longer axis sets the number of steps, so the walk moves at most one pixel at a time and
    // cannot jump over a thin line. The two points must differ, as steps is the divisor below.
    const int steps = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
    int runs = 0;
    // Remembers whether the previous pixel was bright. A run is counted where dark turns to
    // bright, so a line several pixels wide counts once.
    bool in = false;
    for (int s = 0; s <= steps; ++s) {
        const int x = from.x() + (to.x() - from.x()) * s / steps;
        const int y = from.y() + (to.y() - from.y()) * s / steps;
        const bool bright = qGray(image.pixel(x, y)) > threshold;
        if (bright && !in)
            ++runs;
        in = bright;
    }
    return runs;
}

TEST_F(ViewerTest, EmptyKv520BedShowsTwentyAndNineteenGridLines)
{
    topView();
    testsupport::saveShot(lastFrame, "empty_kv520_top", "viewer");
    const int plate = qGray(lastFrame.pixel(project(105, 105, 0) + QPoint(3, 3)));
    // Measured from the plate's own brightness in this frame, so the count does not hang on an
    // absolute grey level.
    const int threshold = plate + 12;
    // The walk along x crosses the lines that run along y, and the second walk the other way
    // round. Both stop 1.5 mm short of the plate's ends to leave out its border.
    EXPECT_EQ(brightRuns(lastFrame, project(1.5, 105, 0), project(208.5, 105, 0), threshold), 20);
    EXPECT_EQ(brightRuns(lastFrame, project(105, 1.5, 0), project(105, 198.5, 0), threshold), 19);
}

TEST_F(ViewerTest, BackCornersOnTheKv520OnlyAndTheFrontBlockWithAnOutOfRangeSelection)
{
    addCube(20, 105, 100);
    topView();
    const QPoint corner = project(2, 193, 0);
    const QPoint plate = project(20, 193, 0);
    const QRgb cornerColour = lastFrame.pixel(corner);
    // Both points share y 193, so the difference comes from the corner mark and not from the
    // position along the plate's depth.
    EXPECT_LT(qGray(cornerColour), qGray(lastFrame.pixel(plate)) - 40);

    host.setModel("KV630");
    render();
    EXPECT_GT(qGray(lastFrame.pixel(corner)), qGray(cornerColour) + 40) << "no corners on the KV630";

    host.setModel("KV520");
    frontView();
    const QPoint block = project(60, 6, 190);
    // The reference for the rest of the test: same camera, cube within range, size not limited.
    const QRgb withoutBlock = lastFrame.pixel(block);
    viewer->getVolume(0)->setOutOfRange(true);
    render();
    // The absolute difference is used because a translucent block may lighten or darken what lies
    // behind it.
    EXPECT_GT(std::abs(qGray(lastFrame.pixel(block)) - qGray(withoutBlock)), 5) << "translucent block in front";
    testsupport::saveShot(lastFrame, "kv520_front_block", "viewer");
    viewer->getVolume(0)->setOutOfRange(false);
    render();
    EXPECT_EQ(lastFrame.pixel(block), withoutBlock);
    viewer->setMaxSizeLimited(true);
    render();
    EXPECT_NE(lastFrame.pixel(block), withoutBlock) << "a size limited by the regions shows the block too";

    host.setModel("KV630");
    // The size limit set above is still on, so both reasons for the block hold here and the
    // printer model alone keeps it away.
    viewer->getVolume(0)->setOutOfRange(true);
    render();
    EXPECT_EQ(lastFrame.pixel(block), withoutBlock) << "no front block on the KV630";
}

// The line colour is the model's hue turned by 152 degrees, with the fallback's alpha: hue 63
// becomes 215. A grey has no hue to turn, so the fallback comes back unchanged.
TEST(OutlineColour, HueTurnedOrFallback)
{
    const QColor fallback(255, 50, 50, 30);
    const QColor turned = Viewer::outlineColorFor(QColor(230, 240, 50), fallback);
    EXPECT_EQ(turned.alpha(), 30);
    EXPECT_EQ(turned.hslHue(), (QColor(230, 240, 50).hslHue() + 152) % 360);
    EXPECT_EQ(Viewer::outlineColorFor(QColor(128, 128, 128), fallback), fallback);
}

// A model colour and the line colour that the outline buffer must hold for it.
struct OutlineCase {
    QColor model;
    QColor line;
};

class OutlineBuffer : public ViewerTest, public ::testing::WithParamInterface<OutlineCase> {};

TEST_P(OutlineBuffer, HoldsTheLineColourOnlyNearTheMasksEdge)
{
    addCube(40, 105, 100);
    viewer->setColorDefaultRGB(GetParam().model.red(), GetParam().model.green(), GetParam().model.blue());
    topView();
    ASSERT_TRUE(viewer->hasOutlineProgram());
    // Reading a framebuffer object back into an image needs its context current.
    viewer->makeCurrent(Viewer::Pass::Draw);
    const QImage mask = viewer->maskBuffer()->toImage();
    const QImage outline = viewer->outlineBuffer()->toImage();
    ASSERT_EQ(mask.size(), outline.size());
    const QRgb line = GetParam().line.rgb() & 0xffffff;
    int coloured = 0, far = 0, wrongColour = 0;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) {
            // Zero alpha marks a pixel without outline; the checks below concern the coloured
            // ones.
            if (qAlpha(outline.pixel(x, y)) == 0)
                continue;
            ++coloured;
            if ((outline.pixel(x, y) & 0xffffff) != line)
                ++wrongColour;
            // Some mask pixel of the other kind lies within three pixels.
            const bool inside = qRed(mask.pixel(x, y)) > 127;
            // The assignment below overwrites the flag at each neighbour, so both loops must stop
            // as soon as it is true, or a later neighbour would clear it. Neighbours outside the
            // image are skipped.
            bool nearEdge = false;
            for (int dy = -3; dy <= 3 && !nearEdge; ++dy)
                for (int dx = -3; dx <= 3 && !nearEdge; ++dx) {
                    const int u = x + dx, v = y + dy;
                    if (u >= 0 && v >= 0 && u < mask.width() && v < mask.height())
                        nearEdge = (qRed(mask.pixel(u, v)) > 127) != inside;
                }
            if (!nearEdge)
                ++far;
        }
    // Without this an empty outline would pass the two checks that follow.
    EXPECT_GT(coloured, 100);
    EXPECT_EQ(wrongColour, 0);
    EXPECT_EQ(far, 0);
    // The rim reaches the grabbed frame along the cube's silhouette.
    const QPoint edge = project(85, 100, 40);
    // The 40 mm cube centred on 105 has its left edge at x 85. Seven pixels across that edge are
    // tried, as the rim may fall a little to either side.
    bool tinted = false;
    for (int dx = -3; dx <= 3; ++dx)
        tinted = tinted || (lastFrame.pixel(edge + QPoint(dx, 0)) & 0xffffff) == line;
    EXPECT_TRUE(tinted);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutlineBuffer, ::testing::Values(
    OutlineCase{QColor(230, 240, 50), Viewer::outlineColorFor(QColor(230, 240, 50), QColor(255, 50, 50))},
    OutlineCase{QColor(128, 128, 128), QColor(255, 50, 50)}));

// The outline follows an outlined model's whole silhouette, also where another
// model stands in front of it: the mask ignores depth.
TEST_F(DrawingTest, OutlineMaskHoldsTheWholeCoverOfAModelThatAnotherHides)
{
    addCube(20, 105, 100);
    viewer->selectVolume(0);
    topView();
    viewer->makeCurrent(Viewer::Pass::Draw);
    const QImage alone = viewer->maskBuffer()->toImage();
    // A larger box around it hides it from above.
    addModel({{0, 0, 0, 40, 40, 40}}, 105, 100);
    // Selected again so that both masks show the same model, whatever adding the box did to the
    // selection.
    viewer->selectVolume(0);
    topView();
    viewer->makeCurrent(Viewer::Pass::Draw);
    const QImage hidden = viewer->maskBuffer()->toImage();
    EXPECT_GT(qRed(alone.pixel(project(105, 100, 20))), 127);
    // The cube covers x 95..115 and the box 85..125, so x 120 belongs to the box alone.
    EXPECT_EQ(qRed(alone.pixel(project(120, 100, 40))), 0) << "only the unselected box covers this";
    EXPECT_TRUE(hidden == alone) << "the box in front changes nothing in the selected cube's mask";
}

// Faces past the last material record are not filled, yet belong to the outline.
TEST_F(DrawingTest, OutlineMaskCoversFacesNoMaterialRecordFills)
{
    addParts(0);
    zoltVolume& model = host.storage.volumes.front();
    // Leaves faces 24 to 35, the part at x 117, without a record.
    model.materials.pop_back();
    viewer->selectVolume(0);
    topView();
    viewer->makeCurrent(Viewer::Pass::Draw);
    const QImage mask = viewer->maskBuffer()->toImage();
    for (double x : {93.0, 105.0, 117.0})
        EXPECT_GT(qRed(mask.pixel(project(x, 100, 10))), 127) << "part at x " << x;
}

} // namespace

namespace {

// Coloured outline pixels within the screen box around a plate point.
int rimPixelsNear(Viewer* viewer, const QPoint& centre, int half)
{
    // The outline is read back from the GPU, so a render() must have brought it up to date first.
    viewer->makeCurrent(Viewer::Pass::Draw);
    const QImage outline = viewer->outlineBuffer()->toImage();
    int n = 0;
    for (int y = centre.y() - half; y <= centre.y() + half; ++y)
        for (int x = centre.x() - half; x <= centre.x() + half; ++x)
            if (outline.valid(x, y) && qAlpha(outline.pixel(x, y)) > 0)
                ++n;
    return n;
}

TEST_F(ViewerTest, SelectedAndHoveredModelsAreOutlinedOthersNot)
{
    addCube(30, 50, 100);
    addCube(30, 105, 100);
    addCube(30, 160, 100);
    viewer->getVolume(2)->setOutOfRange(true);
    viewer->selectVolume(0);
    topView();
    // Hovering follows the mouse position under the current camera, so the move comes after
    // topView(), and the render() below redraws the outline with the hovered model.
    moveTo(project(105, 100, 30));
    ASSERT_EQ(viewer->getHoveredVolumeIndex(), 1);
    render();
    EXPECT_GT(rimPixelsNear(viewer.get(), project(50, 100, 30), 40), 50);
    EXPECT_GT(rimPixelsNear(viewer.get(), project(105, 100, 30), 40), 50);
    EXPECT_EQ(rimPixelsNear(viewer.get(), project(160, 100, 30), 40), 0);

    viewer->IsometricCamera();
    render();
    testsupport::saveShot(lastFrame, "kv520_selected_hovered_out_of_range", "viewer");
}

} // namespace

namespace {

// Opens buildOutlineProgram to the test, which calls it with shader directories of its own.
class ShaderViewer : public Viewer {
public:
    using Viewer::buildOutlineProgram;
};

TEST(OutlineShader, ABrokenProgramLeavesTheViewWithoutOutline)
{
    FakeHost host;
    ShaderViewer viewer;
    viewer.setHost(&host);
    viewer.resize(320, 240);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer, 60000));
    // Forces a first paint, after which the regular outline program must exist; otherwise its loss
    // below would prove nothing.
    viewer.grabFramebuffer();
    ASSERT_TRUE(viewer.hasOutlineProgram());

    QTemporaryDir dir;
    QFile vert(dir.filePath("outline.vert")), frag(dir.filePath("outline.frag"));
    ASSERT_TRUE(vert.open(QIODevice::WriteOnly) && frag.open(QIODevice::WriteOnly));
    // The vertex shader is valid, so the failure comes from the fragment shader.
    vert.write("#version 120\nvoid main() { gl_Position = gl_Vertex; }\n");
    frag.write("#version 120\nvoid main() { this is not glsl }\n");
    // Closing writes the buffered text to disk before the viewer reads the files.
    vert.close();
    frag.close();
    viewer.makeCurrent(Viewer::Pass::Draw);
    ::testing::internal::CaptureStderr();
    viewer.buildOutlineProgram(dir.path());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(viewer.hasOutlineProgram());
    // One newline means the failure is reported in a single line, not as a flood of compiler
    // messages.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("outline shader"), std::string::npos);

    viewer.buildOutlineProgram(dir.filePath("missing"));
    EXPECT_FALSE(viewer.hasOutlineProgram());

    // The view still draws, and nothing is outlined.
    const QImage frame = viewer.grabFramebuffer();
    EXPECT_FALSE(frame.isNull());
    viewer.makeCurrent(Viewer::Pass::Draw);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Covers the one model whose address equals covered, and records each model it is asked to draw,
// in call order.
class CountingOverlay : public MeshOverlay {
public:
    const zoltVolume* covered = nullptr;
    std::vector<const zoltVolume*> drawn;
    bool coversModel(const zoltVolume* model) const override { return model == covered; }
    void drawOverlay(const zoltVolume* model) override { drawn.push_back(model); }
};

// The covered cube at x 93 turns light grey and the other keeps the default colour, so the change
// is tied to the model and not to having an overlay.
TEST_F(DrawingTest, OverlayDrawsOverItsModelWhichTurnsLightGrey)
{
    addCube(10, 93, 100);
    addCube(10, 117, 100);
    CountingOverlay overlay;
    overlay.covered = &host.storage.volumes.front();
    viewer->setMeshOverlay(&overlay);
    OffscreenTop view(viewer.get(), 80, 130, 75, 125);
    viewer->drawMeshs();
    const QImage image = view.finish();
    EXPECT_EQ(overlay.drawn, std::vector<const zoltVolume*>{overlay.covered});
    EXPECT_EQ(image.pixel(view.at(93, 100)) & 0xffffff, rgb(204, 204, 204));
    EXPECT_EQ(image.pixel(view.at(117, 100)) & 0xffffff, rgb(230, 240, 50));

    host.mode = ViewerHost::EditView;
    OffscreenTop edit(viewer.get(), 80, 130, 75, 125);
    viewer->drawMeshs();
    // The image is not needed, but the viewer's matrices and attributes have to be restored.
    edit.finish();
    EXPECT_EQ(overlay.drawn.size(), 1u) << "the overlay belongs to the normal view";
    // The overlay is a local object and the viewer outlives it, so the pointer is taken back
    // before the test ends.
    viewer->setMeshOverlay(nullptr);
}

} // namespace
