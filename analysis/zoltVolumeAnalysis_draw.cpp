// The analysis overlay, drawn by the viewer inside its own drawing pass with
// its context current; the buffers are made here from the prepared arrays.
#include "analysis/zoltVolumeAnalysis.h"
#include "viewer/VboVolume.h"

#include "model/zoltVolume.h"

#include <QOpenGLContext>
#include <GL/gl.h>

// Turns the prepared float arrays into vertex buffers and draws them with fixed-function OpenGL.
// Both draw methods first check for a current context and for results that fit the model, then
// upload an array that is flagged dirty or has no buffer yet, and draw last. A dirty flag is
// cleared only after a successful upload, so a failed one is tried again at the next draw.
bool zoltVolumeAnalysis::upload(QOpenGLBuffer& buffer, const std::vector<float>& data)
{
    if (buffer.isCreated())
        buffer.destroy();
    // Empty data leaves no buffer at all, since the old one is already destroyed, and the false
    // makes the caller skip drawing.
    if (data.empty() || !buffer.create())
        return false;
    buffer.bind();
    buffer.setUsagePattern(QOpenGLBuffer::StaticDraw);
    buffer.allocate(data.data(), int(data.size() * sizeof(float)));
    buffer.release();
    return true;
}

void zoltVolumeAnalysis::drawThickness()
{
    // Contours whose colours were never computed, or lists that no longer
    // fit the model's layers, draw nothing.
    if (!QOpenGLContext::currentContext() || !thicknessFitsModel())
        return;
    if (m_contourVerticesDirty || !m_contourVertexBuffer.isCreated()) {
        if (!upload(m_contourVertexBuffer, m_contourVertices))
            return;
        m_contourVerticesDirty = false;
    }
    if (m_contourColorsDirty || !m_contourColorBuffer.isCreated()) {
        if (!upload(m_contourColorBuffer, m_contourColors))
            return;
        m_contourColorsDirty = false;
    }
    // Saves server state only; the client array switches are not part of it, so they are turned
    // off one by one below.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();
    glLineWidth(2.0f);
    glDisable(GL_LIGHTING);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    m_contourColorBuffer.bind();
    // With a buffer bound, the null pointer means offset 0 in it. The call records that buffer, so
    // binding the vertex buffer next leaves the colours attached.
    glColorPointer(3, GL_FLOAT, 0, nullptr);
    m_contourVertexBuffer.bind();
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    for (const Range& r : m_contourRanges)
        if (r.count > 0)
            glDrawArrays(GL_LINE_LOOP, r.first, r.count);
    m_contourVertexBuffer.release();
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopMatrix();
    glPopAttrib();
}

void zoltVolumeAnalysis::drawOverhang()
{
    if (!QOpenGLContext::currentContext() || !overhangFitsModel())
        return;
    VboVolume& vbo = *m_volume->vbo;
    if (!vbo.createBuffers())
        return;
    // Three unshared corners per face: 12 faces draw 36 vertices and read 108 floats from each
    // buffer.
    const int corners = int(m_volume->faces.size() * 3);
    if (m_overhangColorsDirty || !m_overhangColorBuffer.isCreated()) {
        if (!upload(m_overhangColorBuffer, m_overhangColors))
            return;
        m_overhangColorsDirty = false;
    }
    GLdouble matrix[16];
    vbo.getFrame().getWorldMatrix(matrix);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();
    // The positions need the model's world matrix here, while the contour points are drawn without
    // one.
    glMultMatrixd(matrix);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    m_overhangColorBuffer.bind();
    glColorPointer(3, GL_FLOAT, 0, nullptr);
    vbo.positionBuffer().bind();
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    vbo.normalBuffer().bind();
    glNormalPointer(GL_FLOAT, 0, nullptr);
    glDrawArrays(GL_TRIANGLES, 0, corners);
    vbo.normalBuffer().release();
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glPopMatrix();
    glPopAttrib();
}
