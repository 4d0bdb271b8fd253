// Extracting a part once re-bound the source's display instance and released
// the GPU buffers the source model was drawn from.
#include "ShellFixtures.h"
#include "viewer/VboVolume.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <gtest/gtest.h>

namespace {

using namespace shellfixtures;

TEST(PartBuffers, SourceKeepsItsUploadedBuffers)
{
    QOpenGLContext context;
    QOffscreenSurface surface;
    surface.create();
    if (!context.create() || !context.makeCurrent(&surface))
        GTEST_SKIP() << "no OpenGL context on this machine";

    zoltVolume model = buildModel(join(cubeTriangles(FPoint3(0, 0, 0), 10), cubeTriangles(FPoint3(20, 0, 0), 10)));
    model.init();
    ASSERT_TRUE(model.vbo->createBuffers());
    // Taken before the extraction, as the reference that the source's buffers are compared with
    // afterwards.
    const GLuint sourcePositions = model.vbo->positionBuffer().bufferId();
    const GLuint sourceNormals = model.vbo->normalBuffer().bufferId();

    std::vector<int32_t> labels;
    ASSERT_EQ(model.split(labels), 2);
    // Collects the positions in labels that carry 2, the second of the two parts counted from 1.
    std::vector<int32_t> second;
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (labels[i] == 2)
            second.push_back(static_cast<int32_t>(i));
    zoltVolume part = model.getPart(second, 0);
    part.init();
    ASSERT_TRUE(part.vbo->createBuffers());

    EXPECT_TRUE(model.vbo->buffersCreated());
    EXPECT_TRUE(model.vbo->positionBuffer().isCreated());
    EXPECT_EQ(model.vbo->positionBuffer().bufferId(), sourcePositions);
    EXPECT_EQ(model.vbo->normalBuffer().bufferId(), sourceNormals);
    // Both models are alive with their buffers, so equal names would mean the part draws from the
    // source's buffer.
    EXPECT_NE(part.vbo->positionBuffer().bufferId(), sourcePositions);
    EXPECT_NE(part.vbo->normalBuffer().bufferId(), sourceNormals);
    EXPECT_EQ(model.vbo->volume(), &model);
    // QOpenGLBuffer::size() asks about the buffer that is bound, so the bind has to come first.
    // Two cubes of 12 triangles give 24 * 3 corners of 12 bytes, 864 bytes in all.
    ASSERT_TRUE(model.vbo->positionBuffer().bind());
    EXPECT_EQ(model.vbo->positionBuffer().size(), static_cast<int>(24 * 3 * sizeof(QVector3D)));
    model.vbo->positionBuffer().release();
    context.doneCurrent();
}

} // namespace
