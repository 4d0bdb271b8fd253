#include "viewer/Viewer.h"
#include "viewer/VboVolume.h"

#include "model/zoltVolume.h"
#include "profiles/EngineSettings.h"
#include "engine/MemoryReserve.h"
#include "profiles/PathFinder.h"
#include "slicer/ZOLTfffProcessor.h"
#include "slicer/zoltDataStorage.h"
#include "viewer/DrawBox.h"
#include "viewer/MeshOverlay.h"
#include "viewer/SoftwareRenderer.h"
#include "viewer/ViewerHost.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <QGLViewer/camera.h>
#include <QGLViewer/manipulatedCameraFrame.h>
#include <QFile>
#include <QMenu>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <malloc.h>
#include <new>

Viewer::Viewer(QWidget* parent)
    : QGLViewer(parent)
{
    setMouseTracking(true);
    setToggleAll(false);
    bindPaths(m_paths);
    m_wheelTurning.setSingleShot(true);
    m_wheelTurning.setInterval(250);
    // The still view after the wheel rests draws every layer again.
    connect(&m_wheelTurning, &QTimer::timeout, this, [this] { update(); });
}

void Viewer::bindPaths(VboPath& paths)
{
    paths.setMakeCurrent([this] {
        if (!context())
            return false;
        if (QOpenGLContext::currentContext() != context())
            makeCurrent(Pass::NoDrawing);
        return true;
    });
}

Viewer::~Viewer()
{
    // The buffers belong to this view's context; free them while it exists.
    makeCurrent(Pass::NoDrawing);
    m_paths.clear();
    m_pickingBuffer.reset();
    m_maskBuffer.reset();
    m_outlineBuffer.reset();
    m_layerCache.clear();
    m_outlineProgram.reset();
}

int Viewer::modelCount() const
{
    return m_host ? int(m_host->plate().volumes.size()) : 0;
}

VboVolume* Viewer::getVolume(int i) const
{
    if (!m_host || i < 0 || i >= modelCount())
        return nullptr;
    // A list: walked from the nearer end, so the model just added (the one a
    // load or a copy works on) is found at once however many stand before it.
    auto& volumes = m_host->plate().volumes;
    const int n = int(volumes.size());
    if (i < n / 2) {
        auto it = volumes.begin();
        std::advance(it, i);
        return &*it->vbo;
    }
    auto it = volumes.end();
    std::advance(it, i - n);
    return &*it->vbo;
}

int Viewer::toDevicePixels(double logical) const
{
    return int(std::lround(logical * devicePixelRatioF()));
}

void Viewer::setToggleAll(bool on)
{
    m_toggles.assign(10, on);
}

void Viewer::setBedSize(int x, int y, int z)
{
    m_bedSize = QVector3D(float(x), float(y), float(z));
    m_plateCenter = m_bedSize * 0.5f;
    m_cellsX = int(float(x) / m_cellSize);
    m_cellsY = int(float(y) / m_cellSize);
}

void Viewer::setColorDefaultRGB(int r, int g, int b)
{
    m_colorDefault = QColor(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
}

void Viewer::setRenderingTwoSide(bool on)
{
    if (context()) {
        makeCurrent(Pass::NoDrawing);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, on ? GL_TRUE : GL_FALSE);
    }
    update();
}

QColor Viewer::outlineColorFor(const QColor& modelColor, const QColor& fallback)
{
    int h = 0, s = 0, l = 0;
    modelColor.getHsl(&h, &s, &l);
    if (h == -1 && s == 0)
        return fallback;
    const int turned = ((h + 512) & 2047) % 360;
    QColor c = QColor::fromHsl(turned, s, l);
    c.setAlpha(30);
    return c;
}

QColor Viewer::outlineColor() const
{
    return outlineColorFor(m_colorDefault, m_colorOutlineFallback);
}

double Viewer::pivotDistance() const
{
    const qglviewer::Vec d = camera()->pivotPoint() - camera()->position();
    return camera()->viewDirection() * d;
}

float Viewer::outlineThickness() const
{
    const double d = pivotDistance();
    return float(0.5 + (2.0 - 0.5) * (m_maxCameraDistance - d) / (m_maxCameraDistance - m_minCameraDistance));
}

bool Viewer::isModelCodeWithRegions() const
{
    if (!m_host)
        return false;
    const QString code = m_host->printerModelCode();
    return code == QLatin1String("KV520") || code == QLatin1String("KV410");
}

bool Viewer::showsFrontRegion() const
{
    const VboVolume* selected = getSelectedVolume();
    return isModelCodeWithRegions() && selected && (selected->isOutOfRange() || m_maxSizeLimited);
}

double Viewer::objectSinkMM() const
{
    return m_host ? m_host->engineSettings().sliceProfile().object_sink.value : 0.0;
}

void Viewer::bindDefaultFramebuffer()
{
    if (QOpenGLContext* ctx = QOpenGLContext::currentContext())
        ctx->functions()->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
}

void Viewer::init()
{
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_POLYGON_OFFSET_LINE);
    glEnable(GL_LINE_SMOOTH);
    setRenderingTwoSide(false);

    setMouseBinding(Qt::NoModifier, Qt::RightButton, QGLViewer::CAMERA, QGLViewer::ROTATE);
    setMouseBinding(Qt::ShiftModifier, Qt::RightButton, QGLViewer::CAMERA, QGLViewer::TRANSLATE);
    setMouseBinding(Qt::NoModifier, Qt::LeftButton, QGLViewer::CAMERA, QGLViewer::NO_MOUSE_ACTION);

    setBackgroundColor(m_colorBackground);
    setFPSIsDisplayed(false);

    camera()->setType(qglviewer::Camera::PERSPECTIVE);
    camera()->setFieldOfView(M_PI / 4.0);
    // A released drag never starts the camera spinning.
    camera()->frame()->setSpinningSensitivity(1000000.0);
    camera()->setZNearCoefficient(0.0001);
    camera()->setZClippingCoefficient(4.0);

    IsometricCamera();
    keepFrameMemory();
    makeBuffers();
    buildOutlineProgram(PathFinder::PathInApplicationOwnDirectory(QStringLiteral("shader")));
}

void Viewer::keepFrameMemory()
{
    // A software renderer sorts every frame's triangles in memory that it takes
    // and gives back: some hundred megabytes a frame for a model of a million
    // triangles. Given back to the system, all of it has to be faulted in again
    // for the next frame, a third of the frame's time; kept at the top of the
    // heap, it is simply used again.
    static bool kept = false;
    if (!kept && isSoftwareRenderer(QOpenGLContext::currentContext())) {
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
        kept = true;
    }
}

void Viewer::makeBuffers()
{
    const int w = std::max(1, toDevicePixels(width()));
    const int h = std::max(1, toDevicePixels(height()));
    QOpenGLFramebufferObjectFormat picking;
    picking.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    picking.setTextureTarget(GL_TEXTURE_2D);
    QOpenGLFramebufferObjectFormat plain;
    plain.setAttachment(QOpenGLFramebufferObject::NoAttachment);
    plain.setTextureTarget(GL_TEXTURE_2D);
    m_pickingBuffer.reset();
    m_maskBuffer.reset();
    m_outlineBuffer.reset();
    m_pickingBuffer.reset(new QOpenGLFramebufferObject(w, h, picking));
    // Its stencil takes the cover the visible pass left (see markOutlined).
    m_maskBuffer.reset(new QOpenGLFramebufferObject(w, h, picking));
    m_outlineBuffer.reset(new QOpenGLFramebufferObject(w, h, plain));
    // The edge pass reads the mask pixel by pixel: no filtering wanted.
    glBindTexture(GL_TEXTURE_2D, m_maskBuffer->texture());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    bindDefaultFramebuffer();
}

namespace {
// Qt reports shader errors at length; the view says it in one line itself.
void ignoreMessage(QtMsgType, const QMessageLogContext&, const QString&) {}
} // namespace

void Viewer::buildOutlineProgram(const QString& folder)
{
    m_outlineProgram.reset();
    m_outlineProgramOk = false;
    QByteArray sources[2];
    const char* names[2] = {"/outline.vert", "/outline.frag"};
    for (int i = 0; i < 2; ++i) {
        QFile file(folder + names[i]);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "outline shader unusable: cannot read %s\n", qPrintable(file.fileName()));
            return;
        }
        sources[i] = file.readAll();
    }
    auto program = std::make_unique<QOpenGLShaderProgram>();
    const QtMessageHandler previous = qInstallMessageHandler(ignoreMessage);
    const bool ok = program->addShaderFromSourceCode(QOpenGLShader::Vertex, sources[0])
        && program->addShaderFromSourceCode(QOpenGLShader::Fragment, sources[1]) && program->link();
    qInstallMessageHandler(previous);
    if (!ok) {
        // Only the outline depends on the program: the view goes on without it.
        std::fprintf(stderr, "outline shader unusable (%s): %s\n", qPrintable(folder),
                     qPrintable(program->log().simplified()));
        return;
    }
    m_outlineProgram = std::move(program);
    m_outlineProgramOk = true;
}

void Viewer::resizeGL(int width, int height)
{
    QGLViewer::resizeGL(width, height);
    makeBuffers();
}

void Viewer::preDraw()
{
    glClearColor(m_colorBackground.redF(), m_colorBackground.greenF(), m_colorBackground.blueF(), 1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    m_outlineMarked = false;
    camera()->loadProjectionMatrix(true);
    camera()->loadModelViewMatrix(true);
}

namespace {
// The GL stacks as a paint found them, put back when memory runs out half
// way through it: the next paint starts from the same state.
class GLStackDepths {
public:
    GLStackDepths()
    {
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &m_attrib);
        glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &m_clientAttrib);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &m_modelView);
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &m_projection);
    }
    void restore() const
    {
        if (QOpenGLContext* context = QOpenGLContext::currentContext())
            context->functions()->glBindBuffer(GL_ARRAY_BUFFER, 0);
        popTo(GL_CLIENT_ATTRIB_STACK_DEPTH, m_clientAttrib, [] { glPopClientAttrib(); });
        glMatrixMode(GL_PROJECTION);
        popTo(GL_PROJECTION_STACK_DEPTH, m_projection, [] { glPopMatrix(); });
        glMatrixMode(GL_MODELVIEW);
        popTo(GL_MODELVIEW_STACK_DEPTH, m_modelView, [] { glPopMatrix(); });
        popTo(GL_ATTRIB_STACK_DEPTH, m_attrib, [] { glPopAttrib(); });
    }

private:
    template <class Pop>
    static void popTo(GLenum which, GLint depth, Pop pop)
    {
        GLint now = 0;
        glGetIntegerv(which, &now);
        for (; now > depth; --now)
            pop();
    }
    GLint m_attrib = 0, m_clientAttrib = 0, m_modelView = 0, m_projection = 0;
};
} // namespace

namespace {
// What the software renderer may map for a frame beyond what it keeps: the
// code it compiles for a state it has not drawn with before, and its threads'
// bins once the heaps they share are full. A first frame then mapped 17 MiB;
// with less than it needs it ends the program.
constexpr size_t kRoomToDraw = size_t(32) << 20;
} // namespace

bool Viewer::roomToDraw()
{
    // The heaps keep what a slice or a frame freed at their tops: it goes
    // back before a frame is given up. Without, under a cap of 1,180 MB the
    // first layer frame of a 100,000-triangle model found no room.
    if (!memoryreserve::hasRoom(kRoomToDraw)) {
        malloc_trim(0);
        if (!memoryreserve::hasRoom(kRoomToDraw))
            return false;
    }
    // A model whose upload ran out stays off the plate only while its room
    // is missing: what the upload takes, and the room held back for the
    // next failure if it was given up (as it is while a message shows).
    // Looked for only after a failure: placing many models checks room for each.
    if (m_host && VboVolume::someUploadFailed()) {
        const size_t heldBack = memoryreserve::held() ? 0 : memoryreserve::kReserveBytes;
        bool stillOff = false;
        for (zoltVolume& model : m_host->plate().volumes) {
            VboVolume& v = *model.vbo;
            if (!v.uploadFailed())
                continue;
            if (memoryreserve::hasRoom(v.uploadBytes() + heldBack + kRoomToDraw))
                v.retryUpload();
            else
                stillOff = true;
        }
        // A retry that runs out again marks it anew.
        if (!stillOff)
            VboVolume::forgetFailedUploads();
    }
    return true;
}

void Viewer::ranOut()
{
    throw std::bad_alloc();
}

bool Viewer::makeCurrent(Pass pass)
{
    if (pass != Pass::NoDrawing && !roomToDraw()) {
        if (pass == Pass::Draw)
            ranOut();
        return false;
    }
    QGLViewer::makeCurrent();
    return true;
}

void Viewer::paintEvent(QPaintEvent* event)
{
    QGLViewer::paintEvent(event);
    // Thrown once Qt's own painting has ended: an exception through it
    // leaves the widget thinking it is still painting, and a grab then
    // shows the failed frame instead of drawing one.
    if (m_frameRanOut) {
        m_frameRanOut = false;
        throw std::bad_alloc();
    }
}

void Viewer::paintGL()
{
    if (!roomToDraw()) {
        // With the room held back already spent, and its failure told, the
        // frame is left undrawn rather than the program ended.
        if (!memoryreserve::held()) {
            std::fputs("not enough memory to draw the plate\n", stderr);
            return;
        }
        // The frame fails as any step that runs out.
        m_frameRanOut = true;
        return;
    }
    QGLViewer::paintGL();
}

void Viewer::draw()
{
    const GLStackDepths depths;
    try {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        // The layer view draws the grid box itself: its kept picture holds it.
        const bool layerView = m_host && m_host->viewMode() == ViewerHost::LayerView;
        if (!layerView)
            drawGridBox();
        if (m_host) {
            switch (m_host->viewMode()) {
            case ViewerHost::NormalView: drawNormalMode(); break;
            case ViewerHost::LayerView: drawLayerMode(); break;
            case ViewerHost::EditView: drawEditMode(); break;
            }
        }
        drawCornerAxis();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
        ++m_framesDrawn;
    } catch (const std::bad_alloc&) {
        depths.restore();
        m_frameRanOut = true;
    }
}

void Viewer::drawGridBox()
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glDisable(GL_LIGHTING);
    glColor3f(1.0f, 1.0f, 1.0f);
    glLineWidth(0.5f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glPolygonOffset(0.0f, 0.0f);

    const float bx = m_bedSize.x(), by = m_bedSize.y(), bz = m_bedSize.z();
    glPushMatrix();
    glTranslatef(m_plateCenter.x(), m_plateCenter.y(), m_plateCenter.z());
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    DrawBox(bx, by, bz);
    glPopMatrix();

    glBegin(GL_LINES);
    glNormal3f(0.0f, 0.0f, 1.0f);
    for (int i = 1; i < m_cellsX; ++i) {
        glVertex3f(i * m_cellSize, 0.0f, 0.0f);
        glVertex3f(i * m_cellSize, by, 0.0f);
    }
    for (int j = 1; j < m_cellsY; ++j) {
        glVertex3f(0.0f, j * m_cellSize, 0.0f);
        glVertex3f(bx, j * m_cellSize, 0.0f);
    }
    glEnd();

    if (showsFrontRegion())
        drawFrontUpperRegion();

    glPolygonOffset(-1.0f, -1.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColor3ub(21, 50, 67);
    const float a = 0.1f * m_cellSize, b = 0.2f * m_cellSize;
    glBegin(GL_QUADS);
    glVertex3f(0.0f, -a - b, 0.0f);
    glVertex3f(bx, -a - b, 0.0f);
    glVertex3f(bx, -a, 0.0f);
    glVertex3f(0.0f, -a, 0.0f);
    glEnd();
    glBegin(GL_TRIANGLES);
    glVertex3f(m_plateCenter.x() - 0.5f * m_cellSize, -(a + b), 0.0f);
    glVertex3f(m_plateCenter.x() + 0.5f * m_cellSize, -(a + b), 0.0f);
    glVertex3f(m_plateCenter.x(), -a - m_cellSize * std::sqrt(3.0f) / 2.0f, 0.0f);
    glEnd();

    if (isModelCodeWithRegions()) {
        const float w = m_backCornerWidth, d = m_backCornerDepth;
        glBegin(GL_QUADS);
        for (float x0 : {0.0f, bx - w}) {
            glVertex3f(x0, by - d, 0.0f);
            glVertex3f(x0 + w, by - d, 0.0f);
            glVertex3f(x0 + w, by, 0.0f);
            glVertex3f(x0, by, 0.0f);
        }
        glEnd();
    }

    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glPolygonOffset(0.5f, 0.5f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColor4ub(32, 32, 32, 51);
    glBegin(GL_QUADS);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(bx, 0.0f, 0.0f);
    glVertex3f(bx, by, 0.0f);
    glVertex3f(0.0f, by, 0.0f);
    glEnd();
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    glPopMatrix();
    glPopAttrib();
}

void Viewer::drawFrontUpperRegion()
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glPushMatrix();
    glTranslatef(m_bedSize.x() / 2.0f, m_frontBlockDepth / 2.0f, m_bedSize.z() - m_frontBlockHeight / 2.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColor4ub(190, 190, 190, 153);
    DrawBox(m_bedSize.x(), m_frontBlockDepth, m_frontBlockHeight);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glPopMatrix();
}

void Viewer::drawNormalMode()
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();
    glTranslated(0.0, 0.0, -(objectSinkMM() * 0.001));
    // The picking colours are drawn when a hover or click asks (drawPickingAt).
    drawMeshs();
    drawOutline2();
    glPopMatrix();
    glPopAttrib();
}

void Viewer::drawLayerMode()
{
    auto withLayerState = [this](auto drawLayers) {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushMatrix();
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_LIGHTING);
        glTranslatef(m_pathOffset.x(), m_pathOffset.y(), m_pathOffset.z());
        drawLayers();
        glPopMatrix();
        glPopAttrib();
    };
    // Grid box and lower layers come from the kept picture when it still shows
    // this view; moving up the slider only adds the layers that became lower.
    const std::array<float, 16> scene = {m_bedSize.x(), m_bedSize.y(), m_bedSize.z(), m_cellSize, float(m_cellsX),
                                         float(m_cellsY), float(m_colorBackground.redF()),
                                         float(m_colorBackground.greenF()), float(m_colorBackground.blueF()),
                                         float(showsFrontRegion()), m_pathOffset.x(), m_pathOffset.y(),
                                         m_pathOffset.z(), float(devicePixelRatioF()), 0.0f, 0.0f};
    const LayerViewCache::Key key = LayerViewCache::current(scene, m_paths.stamp());
    // Nothing is drawn outside the viewport: the picture up to its far corner is all there is to keep.
    const QSize size(key.viewport[0] + key.viewport[2], key.viewport[1] + key.viewport[3]);
    const int lower = m_paths.lowerCount(m_currentLayer);
    int held = m_layerCache.heldFor(key, size);
    if (held < 0 && cameraMoving()) {
        // The next frame shows another view: nothing to keep, and a thousand
        // lower layers are thinned out until the camera rests.
        drawGridBox();
        const std::vector<int> shown = m_paths.thinnedLower(lower, m_movingLines);
        withLayerState([&] { m_paths.drawLowerLayers(shown); });
        withLayerState([&] { m_paths.drawTop(m_currentLayer); });
        return;
    }
    if (held < 0 || held > lower || !m_layerCache.restore(defaultFramebufferObject())) {
        drawGridBox();
        held = 0;
    }
    if (held < lower || m_layerCache.heldFor(key, size) != lower) {
        withLayerState([&] { m_paths.drawLower(held, lower); });
        m_layerCache.store(key, lower, defaultFramebufferObject(), size);
    }
    withLayerState([&] { m_paths.drawTop(m_currentLayer); });
}

void Viewer::drawEditMode()
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();
    glTranslated(0.0, 0.0, -(objectSinkMM() * 0.001));
    drawMeshs();
    const FPoint3& offset = m_host->processor().positionOffset;
    glTranslatef(float(offset.x), float(offset.y), float(offset.z));
    draw_FBO_Plane();
    drawSupport();
    glPopMatrix();
    glPopAttrib();
}

namespace {

// Cleared to "no model"; the colours are names: nothing may blend, smooth or dither them.
void clearForPicking()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_DITHER);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_POLYGON_SMOOTH);
    glDisable(GL_MULTISAMPLE);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
}

} // namespace

void Viewer::draw_FBO()
{
    if (!m_pickingBuffer || !m_host)
        return;
    m_pickingBuffer->bind();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();
    clearForPicking();
    int i = 0;
    for (zoltVolume& model : m_host->plate().volumes)
        model.vbo->drawOnFBO(i++);
    glPopMatrix();
    glPopAttrib();
    m_pickingBuffer->release();
    bindDefaultFramebuffer();
}

void Viewer::drawPickingAt(const QPoint& position)
{
    if (!m_pickingBuffer || !m_host)
        return;
    const int row = toDevicePixels(height()) - position.y() - 1;
    if (position.x() < 0 || position.x() >= m_pickingBuffer->width() || row < 0 || row >= m_pickingBuffer->height())
        return;
    m_pickingBuffer->bind();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The frame's matrices and the viewport it left: the pixel gets the values
    // a whole picture drawn in the frame would give it.
    camera()->loadProjectionMatrix(true);
    camera()->loadModelViewMatrix(true);
    const double sink = objectSinkMM() * 0.001;
    glTranslated(0.0, 0.0, -sink);
    glScissor(position.x(), row, 1, 1);
    glEnable(GL_SCISSOR_TEST);
    clearForPicking();
    // A model whose buffers wait for the next frame is not on screen yet;
    // the pick leaves the upload to that frame.
    int i = 0;
    for (zoltVolume& model : m_host->plate().volumes) {
        if (model.vbo->buffersCreated() && mayCover(*model.vbo, sink, position.x(), row))
            model.vbo->drawOnFBO(i);
        ++i;
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    m_pickingBuffer->release();
    bindDefaultFramebuffer();
}

bool Viewer::mayCover(const VboVolume& v, double sink, int x, int row) const
{
    const double r = v.drawRadius();
    if (r <= 0.0)
        return true; // not uploaded yet: its size is unknown
    // Room for the float rounding of the drawn corners.
    const double reach = r * (1.0 + 1e-5) + 1e-3;
    qglviewer::Vec c = v.getFrame().position();
    c.z -= sink;
    const double ratio = devicePixelRatioF();
    const double h = toDevicePixels(height());
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (int k = 0; k < 8; ++k) {
        const qglviewer::Vec corner(c.x + ((k & 1) ? reach : -reach), c.y + ((k & 2) ? reach : -reach),
                                    c.z + ((k & 4) ? reach : -reach));
        // A corner behind the camera projects nowhere sensible.
        if ((corner - camera()->position()) * camera()->viewDirection() <= 0.0)
            return true;
        const qglviewer::Vec s = camera()->projectedCoordinatesOf(corner);
        const double px = s.x * ratio, py = h - s.y * ratio;
        if (k == 0 || px < x0) x0 = px;
        if (k == 0 || px > x1) x1 = px;
        if (k == 0 || py < y0) y0 = py;
        if (k == 0 || py > y1) y1 = py;
    }
    // Two pixels more on each side for the rounding of the projection.
    return x + 0.5 >= x0 - 2.0 && x + 0.5 <= x1 + 2.0 && row + 0.5 >= y0 - 2.0 && row + 0.5 <= y1 + 2.0;
}

std::vector<const VboVolume*> Viewer::outlinedModels() const
{
    std::vector<const VboVolume*> outlined;
    for (int i : m_multiSelection)
        if (const VboVolume* v = getVolume(i))
            outlined.push_back(v);
    if (const VboVolume* v = getSelectedVolume())
        outlined.push_back(v);
    if (const VboVolume* v = getVolume(m_hoveredIndex))
        outlined.push_back(v);
    return outlined;
}

namespace {
// The filled drawing covers every triangle: one piece, or material ranges without a gap.
bool drawsEveryFace(const VboVolume& v)
{
    const zoltVolume* model = v.volume();
    if (!model || v.isOutOfRange() || model->materials.empty())
        return true;
    int64_t covered = 0;
    for (size_t k = 0; k < model->materials.size(); ++k) {
        const int64_t begin = k > 0 ? model->materials[k - 1].faceEnd : 0;
        if (begin > covered)
            return false;
        covered = std::max<int64_t>(covered, model->materials[k].faceEnd);
    }
    return covered >= int64_t(model->faces.size());
}
} // namespace

bool Viewer::canMarkOutlined(const std::vector<const VboVolume*>& outlined) const
{
    if (outlined.empty() || !m_maskBuffer || !m_outlineProgramOk || !m_host || !m_host->isNormalViewerMode())
        return false;
    if (!QOpenGLContext::currentContext() || !QOpenGLFramebufferObject::hasOpenGLFramebufferBlit())
        return false;
    // Only into the view's own single-sampled picture of the mask's size, with a stencil to mark in.
    GLint bound = 0, stencilBits = 0, sampleBuffers = 0, viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (GLuint(bound) != defaultFramebufferObject() || stencilBits < 1 || sampleBuffers != 0 || viewport[0] != 0
        || viewport[1] != 0 || viewport[2] != m_maskBuffer->width() || viewport[3] != m_maskBuffer->height())
        return false;
    for (const VboVolume* v : outlined)
        if (!drawsEveryFace(*v))
            return false;
    return true;
}

void Viewer::drawMeshs()
{
    if (!m_host)
        return;
    std::list<zoltVolume>& models = m_host->plate().volumes;
    const bool overlayShown = m_overlay && m_host->isNormalViewerMode();
    const std::vector<const VboVolume*> outlined = outlinedModels();
    // The outlined models mark where they cover the view in the stencil,
    // hidden or not: the outline's mask comes from this pass instead of a
    // second drawing of their triangles.
    const bool mark = canMarkOutlined(outlined);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();
    glPolygonOffset(-1.0f, -1.0f);
    if (toggle(1)) {
        glColor3f(0.0f, 0.0f, 0.0f);
        glLineWidth(1.0f);
        for (zoltVolume& model : models)
            model.vbo->draw(true, false);
    }
    if (overlayShown)
        for (zoltVolume& model : models)
            if (m_overlay->coversModel(&model))
                m_overlay->drawOverlay(&model);
    glPolygonOffset(0.0f, 0.0f);
    if (mark) {
        glStencilFunc(GL_ALWAYS, 1, 0xff);
        glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
        glStencilMask(0xff);
    }
    for (zoltVolume& model : models) {
        const QColor& c = model.vbo->isOutOfRange() ? m_colorDisable : m_colorDefault;
        if (overlayShown && m_overlay->coversModel(&model))
            glColor3f(0.8f, 0.8f, 0.8f);
        else
            glColor3ub(GLubyte(c.red()), GLubyte(c.green()), GLubyte(c.blue()));
        if (mark && std::find(outlined.begin(), outlined.end(), &*model.vbo) != outlined.end())
            glEnable(GL_STENCIL_TEST);
        else
            glDisable(GL_STENCIL_TEST);
        model.vbo->draw(false, true);
    }
    glPopMatrix();
    glPopAttrib();
    m_outlineMarked = m_outlineMarked || mark;
}

void Viewer::maskFromMarks()
{
    QOpenGLExtraFunctions* f = QOpenGLContext::currentContext()->extraFunctions();
    const int w = m_maskBuffer->width(), h = m_maskBuffer->height();
    // Depth and stencil together: the same format on both sides, a plain copy.
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, defaultFramebufferObject());
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_maskBuffer->handle());
    glDisable(GL_SCISSOR_TEST);
    f->glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
    f->glBindFramebuffer(GL_FRAMEBUFFER, m_maskBuffer->handle());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 1, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glBegin(GL_QUADS);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(1.0f, -1.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    glDisable(GL_STENCIL_TEST);
}

void Viewer::drawOutline2()
{
    if (!m_host || modelCount() == 0)
        return;
    VboVolume* selected = getSelectedVolume();
    VboVolume* hovered = getVolume(m_hoveredIndex);
    if (!selected && m_multiSelection.empty() && !hovered)
        return;
    if (!m_maskBuffer || !m_outlineBuffer || !m_outlineProgramOk)
        return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();

    m_maskBuffer->bind();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1.0f, 1.0f, 1.0f);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    if (m_outlineMarked) {
        maskFromMarks();
    } else {
        // Cover only, as without a depth buffer.
        glDisable(GL_DEPTH_TEST);
        for (int i : m_multiSelection)
            if (VboVolume* v = getVolume(i))
                v->draw(false, false);
        if (selected)
            selected->draw(false, false);
        if (hovered && hovered != selected)
            hovered->draw(false, false);
    }
    m_outlineMarked = false;
    m_maskBuffer->release();

    const QColor line = outlineColor();
    m_outlineBuffer->bind();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The rim lies within the outlined models' screen box: the per-pixel passes stay inside it.
    const QRect box = screenBox(outlinedModels());
    glScissor(box.x(), box.y(), box.width(), box.height());
    glEnable(GL_SCISSOR_TEST);
    m_outlineProgram->bind();
    QOpenGLFunctions* f = QOpenGLContext::currentContext()->functions();
    f->glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_maskBuffer->texture());
    m_outlineProgram->setUniformValue("mask", 0);
    m_outlineProgram->setUniformValue("lineColor", line);
    m_outlineProgram->setUniformValue("width", float(width()));
    m_outlineProgram->setUniformValue("height", float(height()));
    m_outlineProgram->setUniformValue("lineThickness", outlineThickness());
    temRenderScreenAlignedQuad();
    m_outlineProgram->release();
    glBindTexture(GL_TEXTURE_2D, 0);
    m_outlineBuffer->release();
    bindDefaultFramebuffer();

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_outlineBuffer->texture());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

QRect Viewer::screenBox(const std::vector<const VboVolume*>& models) const
{
    const int w = toDevicePixels(width()), h = toDevicePixels(height());
    const QRect whole(0, 0, w, h);
    QRect box;
    for (const VboVolume* v : models) {
        if (!v)
            continue;
        const qglviewer::Vec c = v->getFrame().position();
        const double r = v->drawRadius();
        if (r <= 0.0)
            return whole;
        for (int k = 0; k < 8; ++k) {
            const qglviewer::Vec corner(c.x + ((k & 1) ? r : -r), c.y + ((k & 2) ? r : -r), c.z + ((k & 4) ? r : -r));
            // A corner behind the camera projects nowhere sensible.
            if ((corner - camera()->position()) * camera()->viewDirection() <= 0.0)
                return whole;
            const qglviewer::Vec s = camera()->projectedCoordinatesOf(corner);
            const int x = toDevicePixels(s.x), y = h - toDevicePixels(s.y);
            box |= QRect(x, y, 1, 1);
        }
    }
    // Room for the line on both sides of the silhouette.
    return box.adjusted(-6, -6, 6, 6).intersected(whole);
}

void Viewer::temRenderScreenAlignedQuad()
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glViewport(0, 0, toDevicePixels(width()), toDevicePixels(height()));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glBegin(GL_TRIANGLES);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(1.0f, -1.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    glPopAttrib();
}

void Viewer::draw_FBO_Plane()
{
    if (!m_pickingBuffer || !m_host)
        return;
    zoltDataStorage& plate = m_host->plate();
    const double z = m_host->processor().supportEditor.getZ() / 1000.0;
    const double x0 = plate.modelMin.x / 1000.0, y0 = plate.modelMin.y / 1000.0;
    const double x1 = plate.modelMax.x / 1000.0, y1 = plate.modelMax.y / 1000.0;
    m_pickingBuffer->bind();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glColor3ub(255, 0, 0);
    glBegin(GL_TRIANGLES);
    glVertex3d(x0, y0, z);
    glVertex3d(x1, y0, z);
    glVertex3d(x1, y1, z);
    glVertex3d(x0, y0, z);
    glVertex3d(x1, y1, z);
    glVertex3d(x0, y1, z);
    glEnd();
    glPopMatrix();
    glPopAttrib();
    m_pickingBuffer->release();
    bindDefaultFramebuffer();
}

void Viewer::drawSupport()
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4ub(GLubyte(m_colorSupportPlane.red()), GLubyte(m_colorSupportPlane.green()),
               GLubyte(m_colorSupportPlane.blue()), GLubyte(m_colorSupportPlane.alpha()));
    m_editPlane.draw();
    glDisable(GL_BLEND);
    glPopMatrix();
    glPopAttrib();
}

void Viewer::drawCornerAxis()
{
    const qglviewer::Vec dir = camera()->viewDirection();
    const qglviewer::Vec up = camera()->upVector();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glViewport(viewport[0], viewport[1], 100, 100);
    glClear(GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, 0, dir.x, dir.y, dir.z, up.x, up.y, up.z);
    drawAxis_new2(0.8);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

namespace {
// Stroke letters in the plane facing the axis' end; size in axis units.
void strokeLetter(char letter, double size)
{
    const double h = size * 0.5;
    glBegin(GL_LINES);
    switch (letter) {
    case 'X':
        glVertex2d(-h, -h), glVertex2d(h, h);
        glVertex2d(-h, h), glVertex2d(h, -h);
        break;
    case 'Y':
        glVertex2d(-h, h), glVertex2d(0, 0);
        glVertex2d(h, h), glVertex2d(0, 0);
        glVertex2d(0, 0), glVertex2d(0, -h);
        break;
    default: // 'Z'
        glVertex2d(-h, h), glVertex2d(h, h);
        glVertex2d(h, h), glVertex2d(-h, -h);
        glVertex2d(-h, -h), glVertex2d(h, -h);
        break;
    }
    glEnd();
}
} // namespace

void Viewer::drawAxis_new2(double length)
{
    const double r = 0.05 * length;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glColor3ub(26, 26, 187);
    QGLViewer::drawArrow(length, r, 12);
    glPushMatrix();
    glRotated(90.0, 0.0, 1.0, 0.0);
    glColor3ub(189, 26, 26);
    QGLViewer::drawArrow(length, r, 12);
    glPopMatrix();
    glPushMatrix();
    glRotated(-90.0, 1.0, 0.0, 0.0);
    glColor3ub(26, 105, 26);
    QGLViewer::drawArrow(length, r, 12);
    glPopMatrix();
    glDisable(GL_LIGHTING);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Letters face the viewer: undo the rotation part of the model-view matrix.
    GLdouble mv[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    const struct {
        char letter;
        double x, y, z;
        GLubyte c[3];
    } letters[] = {{'Z', 0, 0, 1, {26, 26, 187}}, {'X', 1, 0, 0, {189, 26, 26}}, {'Y', 0, 1, 0, {26, 105, 26}}};
    glLineWidth(1.5f);
    for (const auto& l : letters) {
        const double d = 1.05 * length;
        const double ex = mv[0] * l.x * d + mv[4] * l.y * d + mv[8] * l.z * d + mv[12];
        const double ey = mv[1] * l.x * d + mv[5] * l.y * d + mv[9] * l.z * d + mv[13];
        glPushMatrix();
        glLoadIdentity();
        glTranslated(ex, ey, 0.0);
        glColor3ubv(l.c);
        strokeLetter(l.letter, 0.12 * length);
        glPopMatrix();
    }
    glPopMatrix();
    glPopAttrib();
}
