/*
 * Keeps one offscreen copy of a drawn frame together with the key it was drawn under. A caller
 * builds a key with current(), asks heldFor() whether the copy fits, and then either restores it
 * or draws and stores anew. Both directions go through blit(), and a failed copy drops the buffer,
 * so heldFor() answers -1 from then on until a store succeeds.
 */
#include "viewer/LayerViewCache.h"

#include <GL/gl.h>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

bool LayerViewCache::Key::operator==(const Key& o) const
{
    // Matrices are compared exactly, so the slightest camera move makes the copy unusable.
    return projection == o.projection && modelView == o.modelView && viewport == o.viewport && scene == o.scene
        && layerStamp == o.layerStamp;
}

LayerViewCache::Key LayerViewCache::current(const std::array<float, 16>& scene, unsigned long long layerStamp)
{
    Key key;
    glGetDoublev(GL_PROJECTION_MATRIX, key.projection.data());
    glGetDoublev(GL_MODELVIEW_MATRIX, key.modelView.data());
    glGetIntegerv(GL_VIEWPORT, key.viewport.data());
    key.scene = scene;
    key.layerStamp = layerStamp;
    return key;
}

int LayerViewCache::heldFor(const Key& key, const QSize& size) const
{
    if (!m_buffer || m_buffer->size() != size || !(m_key == key))
        return -1;
    return m_lower;
}

namespace {

bool blit(unsigned from, unsigned to, const QSize& size)
{
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    // Without framebuffer blits nothing is kept and every frame is drawn whole.
    if (!ctx || !QOpenGLFramebufferObject::hasOpenGLFramebufferBlit())
        return false;
    QOpenGLExtraFunctions* f = ctx->extraFunctions();
    // Errors left by earlier drawing are drained first; otherwise the check at the end would blame
    // them on this copy.
    while (f->glGetError() != GL_NO_ERROR) {
    }
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    // Same size, same formats, nearest: an exact copy.
    f->glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(),
                         GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
    f->glBindFramebuffer(GL_FRAMEBUFFER, to);
    return f->glGetError() == GL_NO_ERROR;
}

} // namespace

bool LayerViewCache::restore(unsigned target)
{
    if (!m_buffer)
        return false;
    if (!blit(m_buffer->handle(), target, m_buffer->size())) {
        clear();
        return false;
    }
    return true;
}

void LayerViewCache::store(const Key& key, int lowerCount, unsigned source, const QSize& size)
{
    // Once set, the refusal lasts for this object's life; clear() does not lift it.
    if (m_refused || !QOpenGLFramebufferObject::hasOpenGLFramebufferBlit())
        return;
    if (!m_buffer || m_buffer->size() != size) {
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        m_buffer.reset(new QOpenGLFramebufferObject(size, format));
    }
    const bool ok = m_buffer->isValid() && blit(source, m_buffer->handle(), size);
    // The blit leaves the cache's own buffer bound, so the source is bound again for the drawing
    // that follows, whether the copy worked or not.
    QOpenGLContext::currentContext()->functions()->glBindFramebuffer(GL_FRAMEBUFFER, source);
    if (!ok) {
        // A context that cannot copy these formats would fail every frame alike.
        m_refused = true;
        clear();
        return;
    }
    m_key = key;
    m_lower = lowerCount;
}

void LayerViewCache::clear()
{
    m_buffer.reset();
    m_lower = -1;
}
