#include "viewer/DrawBox.h"

#include <GL/gl.h>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Each face is captured through the feedback buffer: four window-space
// corners per quadrilateral, in drawing order.
TEST(DrawBox, SixOutwardQuadsOfTheGivenSizeInOrder)
{
    QOpenGLContext context;
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    context.setFormat(format);
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    if (!context.create() || !context.makeCurrent(&surface))
        GTEST_SKIP() << "no OpenGL context on this machine";

    glViewport(0, 0, 100, 100);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_CULL_FACE);

    std::vector<GLfloat> buffer(1024);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    DrawBox(2.0, 1.0, 0.5);
    const GLint count = glRenderMode(GL_RENDER);
    context.doneCurrent();
    ASSERT_GT(count, 0);

    // Quads come back as polygons (possibly split into triangles); collect the
    // corners of each face and compare with the expected box in object space.
    std::vector<std::vector<std::array<double, 3>>> polys;
    for (GLint i = 0; i < count;) {
        const GLint token = static_cast<GLint>(buffer[static_cast<std::size_t>(i++)]);
        ASSERT_EQ(token, GL_POLYGON_TOKEN);
        const GLint n = static_cast<GLint>(buffer[static_cast<std::size_t>(i++)]);
        std::vector<std::array<double, 3>> poly;
        for (GLint v = 0; v < n; ++v, i += 3) {
            // Window x, y over 100 pixels for [-2, 2]; depth 0..1 for z in [2, -2].
            const double x = buffer[static_cast<std::size_t>(i)] / 25.0 - 2.0;
            const double y = buffer[static_cast<std::size_t>(i + 1)] / 25.0 - 2.0;
            const double z = 2.0 - buffer[static_cast<std::size_t>(i + 2)] * 4.0;
            poly.push_back({x, y, z});
        }
        polys.push_back(poly);
    }
    // A renderer may hand each quadrilateral back whole or as two triangles.
    ASSERT_TRUE(polys.size() == 6u || polys.size() == 12u) << polys.size();
    const std::size_t perFace = polys.size() / 6;
    const double expected[6][3] = {{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};
    const double half[3] = {1.0, 0.5, 0.25};
    for (std::size_t f = 0; f < 6; ++f) {
        double lo[3] = {9, 9, 9}, hi[3] = {-9, -9, -9};
        for (std::size_t k = 0; k < perFace; ++k) {
            const auto& p = polys[f * perFace + k];
            ASSERT_GE(p.size(), 3u);
            const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
            const double w[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
            const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
            for (int a = 0; a < 3; ++a) {
                // Counter-clockwise seen from outside: the winding normal points outward.
                EXPECT_EQ(n[a] > 1e-6, expected[f][a] > 0) << "face " << f << " axis " << a;
                EXPECT_EQ(n[a] < -1e-6, expected[f][a] < 0) << "face " << f << " axis " << a;
            }
            for (const auto& c : p)
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], c[a]);
                    hi[a] = std::max(hi[a], c[a]);
                }
        }
        // The face lies on its side of the box and spans it whole.
        for (int a = 0; a < 3; ++a) {
            if (expected[f][a] != 0) {
                EXPECT_NEAR(lo[a], expected[f][a] * half[a], 1e-3) << "face " << f;
                EXPECT_NEAR(hi[a], expected[f][a] * half[a], 1e-3) << "face " << f;
            } else {
                EXPECT_NEAR(lo[a], -half[a], 1e-3) << "face " << f;
                EXPECT_NEAR(hi[a], half[a], 1e-3) << "face " << f;
            }
        }
    }
}

} // namespace
