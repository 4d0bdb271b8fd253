// A model whose upload ran out is off the view's drawings only while the room
// for it is missing: a picture the placement reads would be wrong without
// it, so short of room such a picture fails as a step that ran out; once the
// room is back, the model is uploaded again and drawn.
#include "ViewerFixture.h"

#include "common/AddressSpaceCap.h"
#include "common/FailingAllocations.h"
#include "engine/MemoryReserve.h"

#include <new>

namespace {
bool g_failing = false;
} // namespace

bool allocationFails()
{
    return g_failing;
}

namespace {

// The model's own pixel in the plate's top picture: index 0 draws (0, 0, 255).
bool showsModelAt(const QImage& picture, const QPoint& at)
{
    return !picture.isNull() && picture.pixel(at) == qRgb(0, 0, 255);
}

TEST_F(ViewerTest, PictureFailsWhileAFailedUploadHasNoRoomAndDrawsTheModelOnceItHas)
{
    const QVector3D centre = viewer->plateCenter();
    addCube(20, centre.x(), centre.y());
    const QPoint middle(int(centre.x()), int(centre.y()));
    ASSERT_TRUE(showsModelAt(viewer->saveToImageUpperView_all(0), middle));

    // The next upload runs out.
    VboVolume* v = viewer->getVolume(0);
    v->updateBufferData();
    viewer->makeCurrent(Viewer::Pass::Draw);
    g_failing = true;
    bool ranOut = false;
    try {
        v->createBuffers();
    } catch (const std::bad_alloc&) {
        ranOut = true;
    }
    g_failing = false;
    ASSERT_TRUE(ranOut);
    ASSERT_TRUE(v->uploadFailed());
    // As a failure that passes the new handler does: the room held back is given up.
    memoryreserve::release();

    {
        // Room to draw, none for the upload.
        testsupport::AddressSpaceCap cap(testsupport::mappedBytes() + (rlim_t(48) << 20));
        ASSERT_TRUE(cap.set());
        EXPECT_THROW(viewer->saveToImageUpperView_all(0), std::bad_alloc);
        EXPECT_TRUE(v->uploadFailed());
    }
    // Memory back: uploaded again and drawn.
    EXPECT_TRUE(showsModelAt(viewer->saveToImageUpperView_all(0), middle));
    EXPECT_TRUE(v->buffersCreated());
    EXPECT_TRUE(memoryreserve::retake());
}

} // namespace
