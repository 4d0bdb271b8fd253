// Placement of models on the plate: push-out on release, the printable-area
// check, the largest size that fits, arranging and thumbnails.
#include "viewer/Viewer.h"
#include "viewer/VboVolume.h"

#include "engine/ConfigSettings.h"
#include "model/zoltVolume.h"
#include "profiles/PathFinder.h"
#include "profiles/EngineSettings.h"
#include "slicer/zoltDataStorage.h"
#include "viewer/ConvexHull2D.h"
#include "viewer/PlacementMath.h"
#include "viewer/PlatePicture.h"
#include "viewer/ViewerHost.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <QGLViewer/camera.h>
#include <QImage>
#include <QMouseEvent>
#include <QOpenGLFramebufferObject>
#include <cmath>
#include <cstdio>
#include <new>

namespace {
// Repair steps MaxSize runs after its first check before it gives up.
constexpr int maxRepairSteps = 10;
// Growings of the plate's picture before a search: the free millimetres kept
// between arranged models.
constexpr int kArrangeGap = 3;
} // namespace

double Viewer::calculateXYmargin(const ConfigSettings& s)
{
    return placement::xyMargin(s);
}

double Viewer::calculateZmargin(const ConfigSettings& s)
{
    return placement::zMargin(s);
}

// Finds a model by address, not by content, and gives -1 for one that is not on the plate.
int Viewer::indexOf(const VboVolume* v) const
{
    if (!m_host || !v)
        return -1;
    // Mostly asked of the selected model: no walk over the list for it.
    if (v == getSelectedVolume())
        return m_selectedIndex;
    int i = 0;
    for (const zoltVolume& model : m_host->plate().volumes) {
        if (&*model.vbo == v)
            return i;
        ++i;
    }
    return -1;
}

// The record stays the host's property; null means that there is no host.
const ConfigSettings* Viewer::engineRecord()
{
    if (!m_host)
        return nullptr;
    return &m_host->engineSettings().record();
}

// Needs a host: the pointer from engineRecord is used without a test, so callers must make sure of
// one first.
Viewer::PlateRoom Viewer::plateRoom()
{
    return placement::printableRoom(*engineRecord(), m_host->engineSettings().machineProfile());
}

// Runs draw into a buffer of its own, with both matrices at identity and the viewport at w x h,
// then puts the view's OpenGL state back. A null image means that the buffer could not be made,
// which callers must test for. models serves the upload check and the counters; draw itself
// decides what is drawn.
QImage Viewer::renderOffscreen(int w, int h, bool depth, const std::vector<const VboVolume*>& models,
                               const std::function<void()>& draw)
{
    makeCurrent(Pass::Draw);
    for (const VboVolume* v : models)
        if (v->uploadFailed())
            ranOut();
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(depth ? QOpenGLFramebufferObject::Depth : QOpenGLFramebufferObject::NoAttachment);
    format.setTextureTarget(GL_TEXTURE_2D);
    QOpenGLFramebufferObject fbo(w, h, format);
    // Leaves before any state is pushed, so there is nothing to put back.
    if (!fbo.isValid() || !fbo.bind())
        return QImage();
    // The attribute stack keeps the viewport, clear colour, lights and switches that draw changes,
    // but not the matrices, which are pushed one by one.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Pops in the reverse order of the pushes. Both the normal path and the failed one go through
    // it, or the matrix stacks would fill up.
    auto restore = [&] {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
        fbo.release();
        bindDefaultFramebuffer();
    };
    try {
        draw();
    } catch (const std::bad_alloc&) {
        // An upload that ran out: the view's next frame starts from its own state.
        restore();
        throw;
    }
    restore();
    // Counted after draw has come back, so a picture that ran out of memory does not show in the
    // numbers.
    ++m_offscreenDrawn.pictures;
    m_offscreenDrawn.models += qint64(models.size());
    m_offscreenDrawn.pixels += qint64(w) * h;
    return fbo.toImage();
}

// Draws flat silhouettes in a parallel projection, with box as left, right, bottom, top, near and
// far. A valid window replaces the viewport and may reach beyond the picture; topViewPiece uses
// this to cut out a part. Without a context or with an empty size the image is null.
QImage Viewer::renderOrtho(int w, int h, const double box[6], const qglviewer::Vec& eye, const qglviewer::Vec& centre,
                           const qglviewer::Vec& up, const std::vector<std::pair<int, VboVolume*>>& models,
                           const QRect& window)
{
    if (!context() || w <= 0 || h <= 0)
        return QImage();
    std::vector<const VboVolume*> drawn;
    for (const auto& m : models)
        drawn.push_back(m.second);
    return renderOffscreen(w, h, false, drawn, [&] {
        if (window.isValid())
            glViewport(window.x(), window.y(), window.width(), window.height());
        glMatrixMode(GL_PROJECTION);
        glOrtho(box[0], box[1], box[2], box[3], box[4], box[5]);
        glMatrixMode(GL_MODELVIEW);
        gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, up.x, up.y, up.z);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Lighting, blending or dithering would change the colours, and the pictures are read back
        // as data.
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glDisable(GL_DITHER);
        glDisable(GL_SCISSOR_TEST);
        for (const auto& m : models) {
            // Blue marks a covered pixel against the black background. Red holds the low eight
            // bits of the index, so model 256 has the red of model 0, but its blue is still 255.
            glColor3ub(GLubyte(m.first & 0xff), 0, 255);
            m.second->draw(false, false);
        }
    });
}

// Looks straight down on the whole bed at one pixel per millimetre: a bed of 220 x 200 gives 220 x
// 200 pixels. Row 0 is the back edge, so picture rows run against y. The depth range covers
// heights from 0 to the bed's height.
QImage Viewer::topViewOf(const std::vector<std::pair<int, VboVolume*>>& models)
{
    const double W = m_bedSize.x(), D = m_bedSize.y(), H = m_bedSize.z();
    const double box[6] = {-W / 2, W / 2, -D / 2, D / 2, -H / 2, H / 2};
    return renderOrtho(int(m_bedSize.x()), int(m_bedSize.y()), box, qglviewer::Vec(W / 2, D / 2, H / 2),
                       qglviewer::Vec(W / 2, D / 2, 0), qglviewer::Vec(0, 1, 0), models);
}

// Gives the pixels of piece, a rectangle in the rows and columns of topViewOf, for one model.
QImage Viewer::topViewPiece(int index, VboVolume* v, const QRect& piece)
{
    const double W = m_bedSize.x(), D = m_bedSize.y(), H = m_bedSize.z();
    const int w = int(m_bedSize.x()), h = int(m_bedSize.y());
    const double box[6] = {-W / 2, W / 2, -D / 2, D / 2, -H / 2, H / 2};
    // The whole view placed so that the piece falls on the picture: only its
    // pixels are drawn and read back, each as the whole view draws it.
    const QRect window(-piece.left(), piece.bottom() + 1 - h, w, h);
    return renderOrtho(piece.width(), piece.height(), box, qglviewer::Vec(W / 2, D / 2, H / 2),
                       qglviewer::Vec(W / 2, D / 2, 0), qglviewer::Vec(0, 1, 0), {{index, v}}, window);
}

// Looks along -x, so columns follow y from the front and row 0 is the top of the build height. A
// null model gives a black picture.
QImage Viewer::sideViewOf(int index, VboVolume* v)
{
    const double W = m_bedSize.x(), D = m_bedSize.y(), H = m_bedSize.z();
    const double box[6] = {-D / 2, D / 2, -H / 2, H / 2, -W / 2, W / 2};
    std::vector<std::pair<int, VboVolume*>> models;
    if (v)
        models.emplace_back(index, v);
    return renderOrtho(int(m_bedSize.y()), int(m_bedSize.z()), box, qglviewer::Vec(W / 2, D / 2, H / 2),
                       qglviewer::Vec(0, D / 2, H / 2), qglviewer::Vec(0, 0, 1), models);
}

// Mode 1 draws all but the selected model, mode 2 the selected one alone, and any other value the
// whole plate.
QImage Viewer::saveToImageUpperView_all(int mode)
{
    std::vector<std::pair<int, VboVolume*>> models;
    if (m_host) {
        int i = 0;
        for (zoltVolume& model : m_host->plate().volumes) {
            const bool isSelected = i == m_selectedIndex;
            if ((mode == 1 && !isSelected) || (mode == 2 && isSelected) || (mode != 1 && mode != 2))
                models.emplace_back(i, &*model.vbo);
            // Counts skipped models too, so that the index stays the model's place on the plate.
            ++i;
        }
    }
    return topViewOf(models);
}

// Gives the model's footprint from above, cut to its bounding box, for the search for a free
// place.
QImage Viewer::saveToImageUpperView_one(int index)
{
    VboVolume* v = getVolume(index);
    if (!v)
        return QImage();
    QVector3D lo, hi;
    v->calc_min_max_real(lo, hi);
    const QVector3D s = hi - lo, c = (lo + hi) * 0.5f;
    // A model thinner than a millimetre still needs a pixel, or it would
    // fit anywhere, over other models too.
    const int w = std::max(1, int(s.x())), h = std::max(1, int(s.y()));
    const double hx = std::max(s.x(), 1.0f) / 2, hy = std::max(s.y(), 1.0f) / 2, hz = std::max(s.z(), 1.0f) / 2;
    const double box[6] = {-hx, hx, -hy, hy, -hz, hz};
    return renderOrtho(w, h, box, qglviewer::Vec(c.x(), c.y(), c.z()), qglviewer::Vec(c.x(), c.y(), 0),
                       qglviewer::Vec(0, 1, 0), {{index, v}});
}

QImage Viewer::checkUpperFrontRegionImage()
{
    return sideViewOf(m_selectedIndex, getSelectedVolume());
}

// Sets the model's out-of-range flag and returns 1 when it fits, 0 when its box leaves the
// printable room, -1 when it reaches into a back corner and -2 when it reaches the block at the
// upper front. maxSizeSubFunction picks its next step by these numbers. Without a model or host
// the result is 0 and no flag is touched.
int Viewer::checkVolumeRange(VboVolume* v)
{
    if (!v || !m_host)
        return 0;
    const PlateRoom room = plateRoom();
    const double m = room.margin;
    QVector3D lo = v->getMin(), hi = v->getMax();
    v->calc_min_max_real(lo, hi);
    // The cheap test on the box comes first; a model that fails it needs no picture.
    if (!placement::boxInsideRoom(lo, hi, room)) {
        v->setOutOfRange(true);
        return 0;
    }
    // Without blocked regions, the box test has settled the matter.
    if (!isModelCodeWithRegions()) {
        v->setOutOfRange(false);
        return 1;
    }
    // The region pictures are only rendered when the model's box reaches a
    // region: a model of a million triangles costs a software renderer dearly.
    const int index = indexOf(v);
    const int topW = int(m_bedSize.x()), topH = int(m_bedSize.y());
    QRect left, right;
    placement::backCornerRegions(m, m_backCornerWidth, m_backCornerDepth, topW, left, right);
    const QRect topReach = placement::reachablePixels(lo.x(), hi.x(), lo.y(), hi.y(), m_bedSize.x(), m_bedSize.y(),
                                                      topW, topH);
    // The box merely says that a region might be reached. A round model's box can cover a corner
    // that its outline leaves free, so the picture decides.
    if (topReach.intersects(left) || topReach.intersects(right)) {
        const QImage top = topViewOf({{index, v}});
        if (!top.isNull() && (placement::anyBlue(top, left) || placement::anyBlue(top, right))) {
            v->setOutOfRange(true);
            return -1;
        }
    }
    // In the side view the front is on the left and the top is row 0, so the block at the upper
    // front starts at pixel (0, 0).
    const QRect front(0, 0, int(m_frontBlockDepth), int(m_frontBlockHeight));
    const QRect sideReach = placement::reachablePixels(lo.y(), hi.y(), lo.z(), hi.z(), m_bedSize.y(), m_bedSize.z(),
                                                       int(m_bedSize.y()), int(m_bedSize.z()));
    if (sideReach.intersects(front)) {
        const QImage side = sideViewOf(index, v);
        if (!side.isNull() && placement::anyBlue(side, front)) {
            v->setOutOfRange(true);
            return -2;
        }
    }
    v->setOutOfRange(false);
    return 1;
}

// Moving with push-out.

void Viewer::SelectedVolumeTranslate(double x, double y, double z)
{
    VboVolume* v = getSelectedVolume();
    // A false result means that the model did not move, so its flag and the pivot still hold.
    if (!v || !v->translate(x, y, z))
        return;
    checkVolumeRange(v);
    // Keeps the camera turning about the model at its new place.
    camera()->setPivotPoint(v->getFrame().position());
}

// Ends a drag: the models that the selected one now overlaps are pushed away. A right release
// offers the context menu.
void Viewer::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_pressedButton == Qt::LeftButton) {
        if (m_host && m_selectedIndex >= 0 && m_host->isNormalViewerMode() && !m_host->isShownAnalysisDialog()
            && modelCount() > 1) {
            zoltVolume* selected = nullptr;
            std::vector<zoltVolume*> others;
            int i = 0;
            for (zoltVolume& model : m_host->plate().volumes) {
                // The pointers go into the plate's list and hold as long as it does not change;
                // moving shifts models but adds or removes none.
                if (i++ == m_selectedIndex)
                    selected = &model;
                else
                    others.push_back(&model);
            }
            moving(selected, others);
            update();
        }
        m_pressedButton = 0;
    } else if (m_pressedButton == Qt::RightButton) {
        m_pressedButton = 0;
        showContextMenu(e->pos());
    } else {
        m_pressedButton = 0;
    }
    QGLViewer::mouseReleaseEvent(e);
    // A camera drag drew thinned layers: the view at rest draws them all.
    update();
}

// Pushes each model that the moved one overlaps out of its way, then does the same for the pushed
// one. The model dropped by the user stays put. With B under the dropped A and C next to B, B is
// pushed first, and C follows if B now lies on it.
void Viewer::moving(const zoltVolume* moved, const std::vector<zoltVolume*>& others)
{
    if (!moved)
        return;
    const ConvexHull2D hulls;
    const std::vector<QVector2D> movedHull = hulls.getConvexHull2D(moved);
    const ClipperLib::Path movedPath = placement::clipperPath(movedHull);
    std::vector<zoltVolume*> overlapped, rest;
    std::vector<std::vector<QVector2D>> overlappedHulls;
    for (zoltVolume* other : others) {
        // Models off the printable area neither get pushed nor stand in the way.
        if (!other || other->vbo->isOutOfRange())
            continue;
        std::vector<QVector2D> hull = hulls.getConvexHull2D(other);
        if (placement::footprintsOverlap(movedPath, placement::clipperPath(hull))) {
            overlapped.push_back(other);
            overlappedHulls.push_back(std::move(hull));
        } else {
            rest.push_back(other);
        }
    }
    // Overlapped models were sorted out of rest above, so a push further down cannot shift them
    // and their stored hulls stay right.
    for (size_t k = 0; k < overlapped.size(); ++k) {
        const QVector2D d = placement::movingVector(movedHull, overlappedHulls[k]);
        // Goes one millimetre beyond the vector that parts the hulls: a length of 4 becomes 5. A
        // zero vector stays zero.
        const QVector2D push = d.normalized() * (d.length() + 1.0f);
        if (overlapped[k]->vbo->translate(push.x(), push.y(), 0.0)) {
            checkVolumeRange(&*overlapped[k]->vbo);
            // rest holds none of the models overlapped at this level, so the list gets shorter
            // with each level and the recursion ends.
            moving(overlapped[k], rest);
        }
    }
}

// Largest size that fits.

int Viewer::limitingAxis(const QVector3D& target, const QVector3D& size, double& factor)
{
    int axis = 0;
    float best = target[0] / size[0];
    for (int i = 1; i < 3; ++i) {
        const float f = target[i] / size[i];
        if (f < best) {
            best = f;
            axis = i;
        }
    }
    factor = best;
    return axis;
}

int Viewer::reportedLimitingAxis(VboVolume* v, const QVector3D& target, double& factor)
{
    const QVector3D size = v->calc_size();
    std::printf("before size : %f, %f, %f\n", size.x(), size.y(), size.z());
    const int axis = limitingAxis(target, size, factor);
    std::printf("scale factor : %f\n", factor);
    return axis;
}

// Works on the model it is given and, unlike OnPlatform, checks no range, because the sizing steps
// run checkVolumeRange themselves once they are done.
void Viewer::dropToPlate(VboVolume* v)
{
    const float z = v->calc_min_real().z();
    if (z != 0.0f)
        v->translate(0.0, 0.0, -double(z));
}

// Scales all three axes alike, so fitting the axis with the smallest ratio fits the others too.
// deformOrigin chooses between scaling through scaleOrigin and setting a size in millimetres, and
// m_maxSizeLimited records which was done. A target or factor that is not positive changes
// nothing.
void Viewer::scaleDownTo(VboVolume* v, const QVector3D& target, int axis, double factor, bool deformOrigin)
{
    if (!(target[axis] > 0.0f) || !(factor > 0.0))
        return;
    std::printf("scale down\n");
    if (deformOrigin) {
        v->scaleOrigin(factor, factor, factor);
        m_maxSizeLimited = false;
    } else {
        v->setScale2_mm(target[axis], axis, true);
        m_maxSizeLimited = true;
    }
    dropToPlate(v);
}

void Viewer::MaxSize()
{
    MaxSize(false);
}

// Scales the selected model, up or down, until one axis fills the printable room, then lets
// maxSizeSubFunction move or shrink it until checkVolumeRange accepts it or the steps run out.
void Viewer::MaxSize(bool deformOrigin)
{
    VboVolume* v = getSelectedVolume();
    if (!v)
        return;
    std::printf("\nmax size start!\n===========================================\n");
    const PlateRoom room = plateRoom();
    const double m = room.margin;
    // The margin comes off both sides in x and y, but the top margin just once: a width of 220
    // with a margin of 5 leaves 210.
    const QVector3D target(float(room.width - 2 * m), float(room.depth - 2 * m), float(room.height - room.topMargin));
    double f = 1.0;
    const int axis = reportedLimitingAxis(v, target, f);
    // Already at the largest size: neither the scale nor the place is touched.
    if (f == 1.0)
        return;
    // Margins as wide as the plate leave nothing to scale to: a negative size would mirror the model.
    if (!(target[axis] > 0.0f) || !(f > 0.0)) {
        std::printf("no room to scale to\n");
        checkVolumeRange(v);
        return;
    }
    if (deformOrigin)
        v->scaleOrigin(f, f, f);
    else
        v->setScale2_mm(target[axis], axis, true);
    dropToPlate(v);
    // The count runs across the recursive calls, so each new search has to start it at zero.
    m_repairSteps = 0;
    maxSizeSubFunction(v, checkVolumeRange(v), deformOrigin);
}

void Viewer::maxSizeSubFunction(VboVolume* v, int state)
{
    maxSizeSubFunction(v, state, false);
}

// Takes the result of checkVolumeRange, makes the one change that answers it, checks again and
// calls itself with the new result. It ends when the model fits or after maxRepairSteps changes.
void Viewer::maxSizeSubFunction(VboVolume* v, int state, bool deformOrigin)
{
    static const char line[] = "=================================================";
    std::printf("%s\n", line);
    switch (state) {
    case 1: std::printf("enable -> good\n"); break;
    case 0: std::printf("exceed box range -> move position\n"); break;
    case -1: std::printf("invade back corner region -> MAxSize_XYLimit()\n"); break;
    case -2: std::printf("invade front upper block region -> MaxSize_ZLimit()\n"); break;
    default: break;
    }
    if (state >= 1 || !v) {
        std::printf("%s\n\n\n", line);
        m_repairSteps = 0;
        return;
    }
    // A state the steps cannot change would repeat for ever: stop, the model keeps its flag.
    if (++m_repairSteps > maxRepairSteps) {
        std::printf("no place found after %d steps\n", maxRepairSteps);
        m_repairSteps = 0;
        return;
    }
    if (state == 0) {
        QVector3D lo, hi;
        v->calc_min_max_real(lo, hi);
        // Moves the middle of the box over the plate's centre in x and y; the height was settled
        // by dropToPlate.
        const QVector3D d = m_plateCenter - (lo + hi) * 0.5f;
        if (d.x() != 0.0f || d.y() != 0.0f)
            v->translate(d.x(), d.y(), 0.0);
    } else if (state == -1) {
        // This step and MaxSize_ZLimit change the selected model, not v, so v must be the selected
        // one, as it is when MaxSize starts the chain.
        MaxSize_XYLimit(deformOrigin);
    } else if (state == -2) {
        MaxSize_ZLimit(deformOrigin);
    }
    maxSizeSubFunction(v, checkVolumeRange(v), deformOrigin);
}

// Keeps the model out of the back corners in one of two ways: narrow enough to stand between them,
// or short enough to stand in front of them. The way that leaves the model larger is taken.
void Viewer::MaxSize_XYLimit(bool deformOrigin)
{
    VboVolume* v = getSelectedVolume();
    if (!v)
        return;
    const PlateRoom room = plateRoom();
    const int k = int(std::ceil(room.margin));
    const QVector3D a(float(room.width - 2 * k), float(room.depth - 2 * k), float(room.height - room.topMargin));
    // The corners cost just the part that sticks out of the margin. With a width of 220, a margin
    // of 4.2 rounded up to 5 and corners 20 wide, a.x is 210 and bx is 210 - 2 * (21 - 5) = 178.
    // Depth loses its share once, as the corners lie at the back alone.
    const float bx = 1 + m_backCornerWidth > k ? a.x() - 2 * (1 + m_backCornerWidth - k) : a.x();
    const float by = 1 + m_backCornerDepth > k ? a.y() - (1 + m_backCornerDepth - k) : a.y();
    const QVector3D size = v->calc_size();
    std::printf("before size : %f,%f,%f\n", size.x(), size.y(), size.z());
    const QVector3D t1(bx, a.y(), a.z()), t2(a.x(), by, a.z());
    double f1 = 1.0, f2 = 1.0;
    const int a1 = limitingAxis(t1, size, f1), a2 = limitingAxis(t2, size, f2);
    const bool first = f1 > f2;
    const QVector3D target = first ? t1 : t2;
    const double f = first ? f1 : f2;
    const int axis = first ? a1 : a2;
    std::printf("scale factor : %f\n", f);
    // The size is right and just the place is wrong, so the model is moved without scaling.
    if (f == 1.0) {
        std::printf("simple translation\n");
        QVector3D lo, hi;
        v->calc_min_max_real(lo, hi);
        const QVector3D c = (lo + hi) * 0.5f;
        const float dx = m_plateCenter.x() - c.x();
        // Centres the model in the part of the plate before the corners: a plate centre at y = 100
        // and corners 30 deep give 85.
        const float dy = (m_plateCenter.y() - m_backCornerDepth * 0.5f) - c.y();
        if (dx != 0.0f || dy != 0.0f)
            v->translate(dx, dy, 0.0);
        return;
    }
    scaleDownTo(v, target, axis, f, deformOrigin);
}

void Viewer::MaxSize_ZLimit(bool deformOrigin)
{
    VboVolume* v = getSelectedVolume();
    if (!v)
        return;
    const PlateRoom room = plateRoom();
    const double m = room.margin, H = room.height;
    const QVector3D target(float(room.width - 2 * m), float(room.depth - 2 * m),
                           std::min(float(H - room.topMargin), float(H) - m_frontBlockHeight));
    double f = 1.0;
    const int axis = reportedLimitingAxis(v, target, f);
    if (f == 1.0)
        return;
    scaleDownTo(v, target, axis, f, deformOrigin);
}

// Arranging.

void Viewer::arrangeSelectedVolume()
{
    arrangeSelectedVolume(m_plateCenter);
}

// Starts an occupancy picture that arrangeSelectedVolume then keeps up to date, so the plate is
// not drawn in full for each model. The first firstArranged models must already stand in their
// final places.
void Viewer::beginArranging(int firstArranged)
{
    std::vector<std::pair<int, VboVolume*>> models;
    for (int i = 0; i < firstArranged; ++i)
        if (VboVolume* v = getVolume(i))
            models.emplace_back(i, v);
    QImage plate = topViewOf(models);
    if (plate.isNull()) {
        // Without a picture nothing is kept, and arrangeSelectedVolume goes back to drawing the
        // plate each time.
        endArranging();
        return;
    }
    for (int i = 0; i < kArrangeGap; ++i)
        plate = placement::dilationImage(plate);
    m_arrangedOccupied = placement::occupiedPixels(plate);
    m_arrangedCount = firstArranged;
}

void Viewer::endArranging()
{
    // The swap gives the memory back, which clear() need not do. A count of -1 marks that no
    // occupancy is kept.
    std::vector<uint8_t>().swap(m_arrangedOccupied);
    m_arrangedCount = -1;
}

// Looks for a free place for the selected model, starting from target, and moves it there at its
// present height.
void Viewer::arrangeSelectedVolume(QVector3D target)
{
    VboVolume* v = getSelectedVolume();
    if (!v)
        return;
    const int ow = int(m_bedSize.x()), oh = int(m_bedSize.y());
    // Only the blue channel tells a pixel is taken, each model covers the
    // same pixels drawn alone as drawn with the others, and growing the
    // plate's picture grows each model's pixels alone: the occupancy kept
    // while arranging is the one a full drawing would give.
    const bool kept = m_arrangedCount >= 0 && m_selectedIndex >= m_arrangedCount;
    std::vector<uint8_t> drawn;
    if (!kept) {
        // Mode 1 leaves the selected model out, or it would block its own place.
        QImage occupancy = saveToImageUpperView_all(1);
        if (occupancy.isNull())
            return;
        for (int i = 0; i < kArrangeGap; ++i)
            occupancy = placement::dilationImage(occupancy);
        drawn = placement::occupiedPixels(occupancy);
    }
    const std::vector<uint8_t>& occupied = kept ? m_arrangedOccupied : drawn;
    const QImage footprint = saveToImageUpperView_one(m_selectedIndex);
    if (footprint.isNull())
        return;
    // The search works in picture rows, which start at the back: on a bed 200 deep, y = 60 is row
    // 140. The result is turned back the same way when the position is set.
    const QVector3D t(target.x(), float(oh) - target.y(), target.z());
    QVector3D result;
    // A footprint larger than the bed has no place to search for; it goes near the target, shifted
    // by a tenth of its size.
    if (ow - footprint.width() < 0 || oh - footprint.height() < 0) {
        result = t + 0.1f * QVector3D(float(footprint.width()), float(footprint.height()), 0.0f);
    } else {
        const placement::ArrangeResult r = placement::findFreeOffset(occupied, ow, oh, footprint, t.x(), t.y());
        if (!r.free)
            std::printf("too big\n");
        result = QVector3D(float(r.centre.x()), float(r.centre.y()), t.z());
    }
    const qglviewer::Vec p = v->getFrame().position();
    // Sets the frame directly, past SelectedVolumeTranslate, so the range check has to follow here
    // and the pivot is left to the caller.
    v->getFrame().setPosition(qglviewer::Vec(result.x(), float(oh) - result.y(), p.z));
    checkVolumeRange(v);
    if (kept) {
        // Only the pixels the model can reach are drawn again.
        QVector3D lo, hi;
        v->calc_min_max_real(lo, hi);
        const QRect piece = placement::reachablePixels(lo.x(), hi.x(), lo.y(), hi.y(), m_bedSize.x(), m_bedSize.y(),
                                                       ow, oh)
                                .intersected(QRect(0, 0, ow, oh));
        if (piece.isEmpty())
            return;
        const QImage placed = topViewPiece(m_selectedIndex, v, piece);
        if (placed.size() != piece.size()) {
            // The new model could not be added, so the kept picture no longer shows the plate.
            // Dropping it makes the next call draw in full.
            endArranging();
            return;
        }
        // Grown by the same gap as the first picture, so the distance between models does not
        // depend on when they were placed.
        placement::addGrown(m_arrangedOccupied, ow, oh, placed, piece.topLeft(), kArrangeGap);
    }
}

// Places all models anew in list order, the first in the middle and the others around it. It works
// through the selection, so the last model is the selected one afterwards.
void Viewer::reArrangeAll()
{
    const int n = modelCount();
    for (int i = 0; i < n; ++i) {
        selectVolume(i);
        // Parked far off the bed, a model waiting for its turn shows in no picture and blocks no
        // place.
        getVolume(i)->getFrame().setPosition(qglviewer::Vec(-1000, -1000, 0));
        OnPlatform();
    }
    for (int i = 0; i < n; ++i) {
        selectVolume(i);
        if (i == 0) {
            BedCenter();
            // The others stand off the plate until their turn.
            beginArranging(1);
        } else {
            arrangeSelectedVolume();
        }
        if (VboVolume* v = getSelectedVolume())
            v->setOriginPosition();
        // Selected a second time because the pivot was set before the model moved.
        selectVolume(i);
    }
    endArranging();
}

// Thumbnails.

QImage Viewer::renderThumbnail(const std::vector<VboVolume*>& models, int w, int h)
{
    if (models.empty() || !context())
        return QImage();
    const ThumbnailCamera camera = ThumbnailCamera::framing({models.begin(), models.end()});
    const QVector3D &eye = camera.eye, &centre = camera.centre, &up = camera.up;

    return renderOffscreen(w, h, true, {models.begin(), models.end()}, [&] {
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        gluPerspective(ThumbnailCamera::kFieldOfViewDegrees, double(w) / double(h), ThumbnailCamera::kNear,
                       camera.farPlane());
        glMatrixMode(GL_MODELVIEW);
        const GLfloat ambient[4] = {0, 0, 0, 1}, diffuse[4] = {1, 1, 1, 1}, specular[4] = {1, 1, 1, 1},
                      position[4] = {0, 0, 1, 1};
        glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
        // Set while the modelview matrix is still the identity, so the light stays fixed to the
        // camera, one unit behind the eye. After gluLookAt it would stand at a fixed point of the
        // plate instead.
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        // Lets glColor set the material, without which the lit models would ignore m_colorDefault.
        glEnable(GL_COLOR_MATERIAL);
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        gluLookAt(eye.x(), eye.y(), eye.z(), centre.x(), centre.y(), centre.z(), up.x(), up.y(), up.z());
        glColor3ub(GLubyte(m_colorDefault.red()), GLubyte(m_colorDefault.green()), GLubyte(m_colorDefault.blue()));
        for (VboVolume* v : models)
            v->draw(false, false);
    });
}

// False means an empty plate or a picture that could not be saved; an empty plate leaves an
// earlier file as it is.
bool Viewer::saveThumbnail()
{
    if (modelCount() == 0)
        return false;
    return platePicture().save(PathFinder::FilePathInApplictionDataLocationDirectory(QStringLiteral("Thumbnail.png")));
}

PlatePicture Viewer::platePicture()
{
    std::vector<const VboVolume*> models;
    if (m_host) {
        for (zoltVolume& model : m_host->plate().volumes)
            models.push_back(&*model.vbo);
    }
    return PlatePicture(models, m_colorDefault);
}

// Goes through the OpenGL path of renderThumbnail, not through PlatePicture, so it needs the
// view's context. Without a selection or a context the image is null.
QImage Viewer::saveThumbnail_SelectedVolume()
{
    VboVolume* v = getSelectedVolume();
    if (!v)
        return QImage();
    return renderThumbnail({v}, 250, 250);
}
