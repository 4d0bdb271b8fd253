// Picking, hover, selection, mouse and key input, context menus and the
// model commands of the view.
#include "viewer/Viewer.h"
#include "viewer/VboVolume.h"

#include "model/zoltVolume.h"
#include "profiles/EngineSettings.h"
#include "slicer/ZOLTfffProcessor.h"
#include "slicer/zoltDataStorage.h"
#include "viewer/PickingColor.h"
#include "viewer/ViewerHost.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <QAbstractSlider>
#include <QAction>
#include <QGLViewer/camera.h>
#include <QGLViewer/manipulatedCameraFrame.h>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QOpenGLFramebufferObject>
#include <QWheelEvent>
#include <cmath>
#include <cstdio>

// Turns pointer, wheel, key and menu input into picks, selection changes, support edits and camera
// moves. A pointer move stores its position in device pixels, updateCurrentState reads the picking
// buffer there, and the press, drag and menu handlers then act on the hover state it left behind.
// A press does no pick of its own, so the hover state must be fresh before it. Selection is an
// index into the plate's models, with -1 for none, and the model commands at the end look the
// selected model up again and do nothing without one.
void Viewer::selectVolume(int i)
{
    if (i >= 0 && i < modelCount()) {
        m_selectedIndex = i;
        m_hoveredIndex = i;
        m_onVolume = true;
        // The camera turns about the selected model from here on; a deselection leaves the pivot
        // where it was.
        camera()->setPivotPoint(getVolume(i)->getFrame().position());
        // A deselection sends no signal from here. mousePressEvent emits NoSelectedVolume itself
        // when a click on empty space ends a selection.
        emit VolumeSelected();
    } else {
        m_selectedIndex = -1;
        m_hoveredIndex = -1;
        m_onVolume = false;
    }
}

// Takes the position in device pixels counted from the top left. pixel is filled by any read that
// takes place, but point is written on a hit alone, so a caller must not look at point after a
// false result.
bool Viewer::readPixelFBO(QOpenGLFramebufferObject* buffer, const QPoint& position, float* point, unsigned char* pixel)
{
    if (!buffer)
        return false;
    // The window hands over clicks outside the view too: no pixel to read there.
    if (position.x() < 0 || position.y() < 0 || position.x() >= buffer->width() || position.y() >= buffer->height())
        return false;
    const int h = toDevicePixels(height());
    // OpenGL counts rows from the bottom: in a view 600 device pixels high, y = 0 becomes row 599.
    // The row comes from the view's height, which may differ from the buffer's, hence the second
    // range check.
    const int row = h - position.y() - 1;
    if (row < 0 || row >= buffer->height())
        return false;
    buffer->bind();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Starts at the far value, so a depth read that delivers nothing counts as a miss.
    GLfloat depth = 1.0f;
    glReadPixels(position.x(), row, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
    glReadPixels(position.x(), row, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    buffer->release();
    bindDefaultFramebuffer();
    const bool hit = depth < 1.0f;
    if (hit) {
        // The pointer's y goes in unflipped, unlike the row above, because the camera's viewport
        // already runs from top to bottom.
        const qglviewer::Vec p = unProjectPoint(position.x(), position.y(), depth);
        point[0] = float(p.x);
        point[1] = float(p.y);
        point[2] = float(p.z);
    }
    return hit;
}

// Maps a device pixel and a depth, 0 for the near plane and 1 for the far plane, back to world
// coordinates.
qglviewer::Vec Viewer::unProjectPoint(double x, double y, double depth)
{
    GLdouble modelView[16], projection[16];
    GLint viewport[4];
    camera()->getModelViewMatrix(modelView);
    camera()->getProjectionMatrix(projection);
    camera()->getViewport(viewport);
    // QGLViewer gives the viewport in logical pixels with a negative height. A view of 800 x 600
    // at a ratio of 2 goes from (0, 600, 800, -600) to (0, 1200, 1600, -1200), so y = 0 is the top
    // edge and matches the pointer's coordinates.
    for (GLint& v : viewport)
        v = toDevicePixels(v);
    // gluUnProject writes nothing when the matrices cannot be inverted; the result is then the
    // world's origin.
    GLdouble ox = 0, oy = 0, oz = 0;
    gluUnProject(x, y, depth, modelView, projection, viewport, &ox, &oy, &oz);
    return qglviewer::Vec(ox, oy, oz);
}

// Gives the pick line under a device pixel: origin lies on the near plane, and direction has
// length one and points into the scene.
void Viewer::convertClickToLine(const QPoint& position, qglviewer::Vec& origin, qglviewer::Vec& direction)
{
    origin = unProjectPoint(position.x(), position.y(), 0.0);
    const qglviewer::Vec far = unProjectPoint(position.x(), position.y(), 1.0);
    direction = far - origin;
    direction.normalize();
}

// Picks at m_pointerPosition and brings the hover state up to date. The normal view redraws the
// picking buffer around the pointer first, the edit view reads the buffer as it stands, and the
// layer view leaves the state untouched.
void Viewer::updateCurrentState()
{
    if (!m_host || !context())
        return;
    // Short of room the pick is left undone, quietly (a hover comes with
    // every move of the pointer): the pointer is over nothing until it has
    // room again, so a click cannot act on what it was over before. The
    // frame that follows tells of the shortage.
    const bool room = makeCurrent(Pass::Pick);
    float point[3];
    unsigned char pixel[3] = {0, 0, 0};
    switch (m_host->viewMode()) {
    case ViewerHost::NormalView: {
        if (room)
            drawPickingAt(m_pointerPosition);
        bool hit = room && readPixelFBO(m_pickingBuffer.get(), m_pointerPosition, point, pixel);
        PickedModel picked;
        if (hit) {
            std::copy(pixel, pixel + 3, m_pickedPixel);
            picked = decodePickingColor(pixel);
            // A buffer drawn before the last deletion may name a model that is gone.
            hit = picked.hit && picked.index < modelCount();
        }
        m_onVolume = hit;
        if (hit) {
            m_pickedPoint = QVector3D(point[0], point[1], point[2]);
            // Both signals compare with the old hover state, so they must go out before the two
            // assignments below. Going from model 0 part 1 to model 2 part 1 sends both; going on
            // to part 0 of model 2 sends the second alone.
            if (m_hoveredIndex != picked.index)
                emit MouseIsOnVolume(picked.index);
            if (m_hoveredIndex != picked.index || m_hoveredPart != picked.part)
                emit MouseIsOnVolumeMaterial(picked.part);
            m_hoveredIndex = picked.index;
            m_hoveredPart = picked.part;
        } else {
            // Sent once on leaving a model, not on each move over empty space, since the index is
            // -1 from then on.
            if (m_hoveredIndex != -1)
                emit MouseIsOutVolume();
            m_hoveredIndex = -1;
        }
        break;
    }
    case ViewerHost::EditView:
        // The hit point on the plane is what applyBrush paints at, so it is stored together with
        // m_onPlane.
        m_onPlane = room && readPixelFBO(m_pickingBuffer.get(), m_pointerPosition, point, pixel);
        if (m_onPlane)
            m_pickedPoint = QVector3D(point[0], point[1], point[2]);
        break;
    case ViewerHost::LayerView:
        break;
    }
}

// Takes a position in logical pixels and picks again there, then asks for a new frame.
void Viewer::updateViewerState(const QPoint& position)
{
    m_pointerPosition = QPoint(toDevicePixels(position.x()), toDevicePixels(position.y()));
    updateCurrentState();
    update();
}

// Paints or clears support at the picked point. Callers must have checked m_host and m_onPlane, as
// the point is stale otherwise.
void Viewer::applyBrush(Qt::KeyboardModifiers modifiers)
{
    ZOLTfffProcessor& processor = m_host->processor();
    // The picked point is in the view's coordinates; taking off the processor's offset gives the
    // ones the support editor works in.
    const double x = m_pickedPoint.x() - processor.positionOffset.x;
    const double y = m_pickedPoint.y() - processor.positionOffset.y;
    // Control alone clears. Any other combination, Control with Shift included, paints.
    if (modifiers == Qt::ControlModifier)
        processor.supportEditor.Disable(x, y);
    else
        processor.supportEditor.Enable(x, y);
    makeCurrent(Pass::NoDrawing);
    // Only cells within the brush's radius of the cell under it change; two
    // cells more on each side cover how the editor rounds the position.
    SupportStorage& grid = m_host->plate().support;
    // A grid without a scale yet would divide by zero below.
    const double scale = grid.gridScale > 0 ? double(grid.gridScale) : 400.0;
    // Millimetres become thousandths, then grid cells. With no offset and a scale of 400, x = 20
    // mm gives 20000 / 400 = column 50; a brush radius of 3 makes the reach 5, so columns 45 to 55
    // are updated.
    const double col = (x * 1000.0 - double(grid.gridOffset.X)) / scale;
    const double row = (y * 1000.0 - double(grid.gridOffset.Y)) / scale;
    const double reach = processor.supportEditor.getRadius() + 2.0;
    const double limit = 1.0e9;
    // Keeps the casts to int below within range. The test is written as a negation so that a NaN,
    // which fails every comparison, also takes this branch and its update without a cell range.
    if (!(std::fabs(col) < limit && std::fabs(row) < limit)) {
        m_editPlane.updateColorData(grid, processor.supportEditor, processor.supportEditor.getZ() * 0.001);
        return;
    }
    m_editPlane.updateCells(grid, processor.supportEditor, int(std::floor(col - reach)), int(std::floor(row - reach)),
                            int(std::ceil(col + reach)), int(std::ceil(row + reach)));
}

// Moves the camera to show its subject whole while keeping the direction of view. Serves the
// middle button and the left double click, both of which check m_host first.
void Viewer::fitForMiddleButton()
{
    const qglviewer::Vec dir = camera()->viewDirection();
    const qglviewer::Vec up = camera()->upVector();
    switch (m_host->viewMode()) {
    case ViewerHost::NormalView:
        // The model under the pointer is framed, not the selected one; over empty space the camera
        // stays.
        if (VboVolume* v = getVolume(m_hoveredIndex))
            fitCameraToVolume(v, dir, up);
        break;
    case ViewerHost::EditView: fitCameraToModel(dir, up); break;
    case ViewerHost::LayerView:
        // With no models on the plate the view goes back to looking along +y with z up.
        if (modelCount() > 0)
            fitCameraToModel(dir, up);
        else
            fitCameraToModel(qglviewer::Vec(0, 1, 0), qglviewer::Vec(0, 0, 1));
        break;
    }
}

void Viewer::mousePressEvent(QMouseEvent* e)
{
    // Kept until the release, as mouseMoveEvent and mouseReleaseEvent go by this rather than by
    // the buttons of their own events.
    m_pressedButton = int(e->button());
    m_pressPosition = QPoint(toDevicePixels(e->pos().x()), toDevicePixels(e->pos().y()));
    if (m_host) {
        const ViewerHost::ViewMode mode = m_host->viewMode();
        const Qt::KeyboardModifiers mods = e->modifiers();
        if (e->button() == Qt::LeftButton && mode == ViewerHost::NormalView) {
            if (mods == Qt::NoModifier) {
                if (m_onVolume) {
                    VboVolume* hovered = getVolume(m_hoveredIndex);
                    if (!hovered) {
                        // The pick names a model that is gone: a click on empty space.
                        m_onVolume = false;
                        m_hoveredIndex = -1;
                    } else {
                        // Must run before selectVolume below makes the two indices equal. A click
                        // on the model already selected does not save its scale again.
                        if (m_selectedIndex != m_hoveredIndex)
                            hovered->saveCurrentScaleTransform();
                        // The point grabbed on the model; the drag slides it in the horizontal
                        // plane at this height.
                        m_dragAnchor = qglviewer::Vec(m_pickedPoint.x(), m_pickedPoint.y(), m_pickedPoint.z());
                    }
                }
                // Looks at the old selection, so it has to come before selectVolume overwrites it.
                if (!m_onVolume && m_selectedIndex >= 0)
                    emit NoSelectedVolume();
                m_multiSelection.clear();
                // Over empty space the hovered index is -1, which clears the selection.
                selectVolume(m_hoveredIndex);
            } else if (mods == Qt::ShiftModifier) {
                // Shift with a click on the one selected model deselects it; other clicks with
                // Shift leave the selection alone.
                if (m_onVolume && m_multiSelection.empty() && m_hoveredIndex == m_selectedIndex)
                    selectVolume(-1);
            }
        } else if (e->button() == Qt::LeftButton && mode == ViewerHost::EditView) {
            if (m_onPlane)
                applyBrush(mods);
        } else if (e->button() == Qt::MiddleButton && !(mods & Qt::ShiftModifier)) {
            fitForMiddleButton();
        }
    }
    update();
    QGLViewer::mousePressEvent(e);
}

// Picks at the new position first, then lets a held left button drag the selected model or go on
// painting support.
void Viewer::mouseMoveEvent(QMouseEvent* e)
{
    m_pointerPosition = QPoint(toDevicePixels(e->pos().x()), toDevicePixels(e->pos().y()));
    updateCurrentState();
    if (m_host && m_pressedButton == Qt::LeftButton) {
        VboVolume* selected = getSelectedVolume();
        if (selected && m_host->isNormalViewerMode() && !m_host->isShownAnalysisDialog()) {
            if (e->modifiers() == Qt::NoModifier) {
                qglviewer::Vec o, d;
                convertClickToLine(m_pointerPosition, o, d);
                // A pick line parallel to the plate meets the anchor's height nowhere.
                if (d.z != 0.0) {
                    // Finds where the pick line crosses the anchor's height. From o.z = 300 with
                    // d.z = -0.5 and an anchor at z = 20, t = (20 - 300) / -0.5 = 560.
                    const double t = (m_dragAnchor.z - o.z) / d.z;
                    const qglviewer::Vec h = o + d * t;
                    m_dragStep = h - m_dragAnchor;
                    m_dragStep.z = 0.0;
                    const qglviewer::Vec q = selected->getFrame().position() + m_dragStep;
                    // The model's frame may leave the bed by less than 30 on each side: on a bed
                    // 200 wide, x stays between -30 and 230. A refused step leaves the anchor
                    // alone, so once the pointer comes back the next step covers the whole
                    // distance and the model is under it again.
                    if (q.x > -30.0 && q.y > -30.0 && q.x < m_bedSize.x() + 30.0 && q.y < m_bedSize.y() + 30.0) {
                        SelectedVolumeTranslate(m_dragStep.x, m_dragStep.y, 0.0);
                        // The anchor travels with the model, so the next step holds just the new
                        // movement.
                        m_dragAnchor = h;
                    }
                }
            }
        } else if (m_onPlane && m_host->isEditViewerMode()) {
            applyBrush(e->modifiers());
        }
    }
    update();
    QGLViewer::mouseMoveEvent(e);
}

// Qt sends this in place of the second press, so m_pressedButton stays 0 and a move after it does
// not drag. The base class is not called, which keeps QGLViewer's own double-click actions out.
void Viewer::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !m_host)
        return;
    fitForMiddleButton();
}

// The wheel has no release to mark its end, so a running m_wheelTurning stands for a camera still
// in motion.
bool Viewer::cameraMoving() const
{
    return camera()->frame()->isManipulated() || m_wheelTurning.isActive();
}

void Viewer::wheelEvent(QWheelEvent* e)
{
    // Only the layer view draws less while the wheel turns, and needs the frame at rest.
    if (m_host && m_host->isLayerViewerMode())
        m_wheelTurning.start();
    // The base class moves the camera first; the distance it ends at is then brought back into the
    // allowed range.
    QGLViewer::wheelEvent(e);
    const double d = pivotDistance();
    double shift = 0.0;
    if (d > m_maxCameraDistance)
        shift = d - m_maxCameraDistance;
    else if (d < m_minCameraDistance)
        shift = d - m_minCameraDistance;
    if (shift != 0.0) {
        // A positive shift goes forward. At a distance of 1200 with a maximum of 1000 the camera
        // moves 200 towards the pivot; at 5 with a minimum of 10 it backs off by 5.
        camera()->setPosition(camera()->position() + camera()->viewDirection() * shift);
        update();
    }
}

// Moves the slider of the current view by one step, whatever the size of delta: above zero goes
// up, anything else down. The value stops at the slider's ends, and the normal view has no slider
// to move.
void Viewer::stepSlider(int delta)
{
    QAbstractSlider* slider = nullptr;
    if (m_host && m_host->isEditViewerMode())
        slider = m_host->editSlider();
    else if (m_host && m_host->isLayerViewerMode())
        slider = m_host->layerSlider();
    if (slider) {
        if (delta > 0)
            slider->setValue(std::min(slider->value() + 1, slider->maximum()));
        else
            slider->setValue(std::max(slider->value() - 1, slider->minimum()));
    }
    update();
}

void Viewer::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    // Swallowed here because QGLViewer closes the viewer on Escape by default.
    if (key == Qt::Key_Escape)
        return;
    // Arrow keys carry the keypad flag on some platforms and none on X11: both step the slider.
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        stepSlider(key == Qt::Key_Up ? 1 : -1);
        return;
    }
    if (mods == Qt::NoModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9) {
            // The digit is the index of the switch it flips: key 3 flips m_toggles[3].
            const size_t t = size_t(key - Qt::Key_0);
            m_toggles[t] = !m_toggles[t];
            update();
        } else if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            std::printf("key_delete\n");
            std::fflush(stdout);
            if (m_host && m_host->isNormalViewerMode() && m_commands)
                m_commands->DeleteSelectedVolume();
        } else if (key == Qt::Key_S) {
            if (m_commands)
                m_commands->SplitSelectedObject();
            update();
        } else if (key == Qt::Key_M) {
            if (m_commands)
                m_commands->MergingSelectedObjects();
            update();
        }
        // Plain keys end here, handled or not, so QGLViewer's single-letter shortcuts stay off.
        return;
    }
    // Qt::Key_Enter is the keypad's key and carries the keypad flag, hence the second combination.
    // The main Return key goes on to QGLViewer, whose default for Alt+Return is full screen too.
    if (mods == Qt::AltModifier || mods == (Qt::AltModifier | Qt::KeypadModifier)) {
        if (key == Qt::Key_Enter)
            setFullScreen(!isFullScreen());
        else
            QGLViewer::keyPressEvent(e);
    }
}

void Viewer::keyReleaseEvent(QKeyEvent* e)
{
    QGLViewer::keyReleaseEvent(e);
}

void Viewer::focusInEvent(QFocusEvent*)
{
    m_focusIn = true;
}

// Builds the actions and menus and may run again: old actions are deleted, which also takes them
// out of their menus, and the old menus are replaced. The slots of m_actions must be null before
// the first run.
void Viewer::creatContextMenu()
{
    setContextMenuPolicy(Qt::CustomContextMenu);
    for (QAction*& a : m_actions) {
        delete a;
        a = new QAction(this);
    }
    changeLang();
    // The window's commands, when the view has a window to ask.
    auto command = [this](void (ViewerCommands::*run)()) {
        return [this, run] {
            if (m_commands)
                (m_commands->*run)();
        };
    };
    connect(m_actions[0], &QAction::triggered, this, &Viewer::BedCenter);
    connect(m_actions[1], &QAction::triggered, this, command(&ViewerCommands::DeleteSelectedVolume));
    connect(m_actions[2], &QAction::triggered, this, command(&ViewerCommands::ShowMultiplyDialog));
    connect(m_actions[3], &QAction::triggered, this, &Viewer::LayFlat);
    connect(m_actions[4], &QAction::triggered, this, command(&ViewerCommands::DeleteVolume_All));
    connect(m_actions[5], &QAction::triggered, this, command(&ViewerCommands::ReloadVolume_All));
    connect(m_actions[6], &QAction::triggered, this, command(&ViewerCommands::DeleteAllSupports));
    connect(m_actions[7], &QAction::triggered, this, command(&ViewerCommands::ResetAllSupports));
    // The menus have no parent and belong to these pointers. The actions belong to the view, which
    // lets one action sit in several menus, as number 4 does.
    m_menuVolume = std::make_unique<QMenu>();
    m_menuEmpty = std::make_unique<QMenu>();
    m_menuSupport = std::make_unique<QMenu>();
    m_menuLayer = std::make_unique<QMenu>();
    for (int i = 0; i < 6; ++i)
        m_menuVolume->addAction(m_actions[i]);
    m_menuSupport->addAction(m_actions[6]);
    m_menuSupport->addAction(m_actions[7]);
    m_menuEmpty->addAction(m_actions[4]);
    m_menuEmpty->addAction(m_actions[5]);
    m_menuLayer->addAction(m_actions[4]);
}

// Translates at the time of the call, so it must run again after a change of language. The texts
// follow the order of m_actions, and a new action has to keep both in step. Empty slots are passed
// over, so it may run before the menus exist.
void Viewer::changeLang()
{
    static const char* const texts[8] = {
        QT_TR_NOOP("Move to center"),      QT_TR_NOOP("Delete object"),      QT_TR_NOOP("Multiply object"),
        QT_TR_NOOP("Lay Flat"),            QT_TR_NOOP("Delete all objects"), QT_TR_NOOP("Reload all objects"),
        QT_TR_NOOP("Delete all supports"), QT_TR_NOOP("Reset all supports"),
    };
    for (int i = 0; i < 8; ++i)
        if (m_actions[i])
            m_actions[i]->setText(tr(texts[i]));
}

void Viewer::showContextMenu(const QPoint& position)
{
    if (!m_host || !m_menuVolume)
        return;
    const double ratio = devicePixelRatioF();
    // The press was stored in device pixels and position is in logical ones. Rounding undoes the
    // conversion: at a ratio of 1.5, logical 101 is stored as 151 or 152, and either comes back as
    // 101.
    const QPoint pressed(int(std::lround(m_pressPosition.x() / ratio)), int(std::lround(m_pressPosition.y() / ratio)));
    // A right drag turned the camera: no menu.
    if (pressed != position)
        return;
    QMenu* menu = nullptr;
    switch (m_host->viewMode()) {
    case ViewerHost::NormalView:
        if (modelCount() == 0)
            return;
        // Selects the model under the pointer so that the menu's commands act on it. This also
        // settles m_onVolume, which picks the menu on the next line.
        selectVolume(m_hoveredIndex);
        menu = m_onVolume ? m_menuVolume.get() : m_menuEmpty.get();
        break;
    case ViewerHost::EditView: menu = m_menuSupport.get(); break;
    case ViewerHost::LayerView: menu = m_menuLayer.get(); break;
    }
    menu->popup(mapToGlobal(position));
}

// Model commands.

void Viewer::SelectedVolumeRotate(double degree, double axis_x, double axis_y, double axis_z)
{
    VboVolume* v = getSelectedVolume();
    // A false result means that nothing turned, so the range check and the log line are left out.
    // The other commands treat their setters the same way.
    if (!v || !v->rotate_global(degree, axis_x, axis_y, axis_z))
        return;
    checkVolumeRange(v);
    std::printf("volume rotated (%f : %f,%f,%f)\n", degree, axis_x, axis_y, axis_z);
}

void Viewer::SelectedVolumeRotate_X(double degree)
{
    SelectedVolumeRotate(degree, 1, 0, 0);
}

void Viewer::SelectedVolumeRotate_Y(double degree)
{
    SelectedVolumeRotate(degree, 0, 1, 0);
}

void Viewer::SelectedVolumeRotate_Z(double degree)
{
    SelectedVolumeRotate(degree, 0, 0, 1);
}

void Viewer::ResetOrientation()
{
    VboVolume* v = getSelectedVolume();
    if (!v || !v->resetOrientation())
        return;
    checkVolumeRange(v);
    std::printf("reset orientation\n");
}

void Viewer::SelectedVolumeScale(double scale_x, double scale_y, double scale_z)
{
    // The four scale commands differ just in the setter they pass; scaleSelectedVolume does the
    // shared work around it.
    scaleSelectedVolume([&](VboVolume& v) { return v.setScale(scale_x, scale_y, scale_z); });
}

void Viewer::SelectedVolumeScale_mm(double scale_x_mm, double scale_y_mm, double scale_z_mm)
{
    scaleSelectedVolume([&](VboVolume& v) { return v.setScale_mm(scale_x_mm, scale_y_mm, scale_z_mm); });
}

void Viewer::SelectedVolumeScale2(double scale, int dim, bool isUniform)
{
    scaleSelectedVolume([&](VboVolume& v) { return v.setScale2(scale, dim, isUniform); });
}

void Viewer::SelectedVolumeScale2_mm(double scale_mm, int dim, bool isUniform)
{
    scaleSelectedVolume([&](VboVolume& v) { return v.setScale2_mm(scale_mm, dim, isUniform); });
}

void Viewer::ResetScale()
{
    VboVolume* v = getSelectedVolume();
    if (!v)
        return;
    // Both resets run before the test: joined in one condition, a successful first one would skip
    // the second.
    const bool scaled = v->resetScale();
    const bool turned = v->resetOrientation();
    if (!scaled && !turned)
        return;
    checkVolumeRange(v);
    m_maxSizeLimited = false;
}

void Viewer::ResetPosition()
{
    VboVolume* v = getSelectedVolume();
    if (!v)
        return;
    // Goes back in x and y to the place last stored as the origin, as reArrangeAll does for each
    // model. The height stays as it is.
    const qglviewer::Vec move = v->getOriginFrame().position() - v->getFrame().position();
    SelectedVolumeTranslate(move.x, move.y, 0.0);
}

void Viewer::BedCenter()
{
    VboVolume* v = getSelectedVolume();
    if (!v)
        return;
    QVector3D lo, hi;
    v->calc_min_max_real(lo, hi);
    // The middle of the bounding box is centred, not the frame's origin. A box from x = 10 to 30
    // on a plate centred at 100 moves by 80.
    const QVector3D c = (lo + hi) * 0.5f;
    const QVector3D move = m_plateCenter - c;
    SelectedVolumeTranslate(move.x(), move.y(), 0.0);
    update();
    // The model has moved under a resting pointer, so the hover state is picked anew.
    updateCurrentState();
    update();
}

void Viewer::OnPlatform()
{
    VboVolume* v = getSelectedVolume();
    if (!v)
        return;
    const float z = v->calc_min_real().z();
    // Lifts or lowers the model until its lowest point is at zero: a lowest point of -2 gives a
    // move of +2.
    SelectedVolumeTranslate(0.0, 0.0, -double(z));
}

void Viewer::LayFlat()
{
    if (m_commands)
        m_commands->ConvexHullRotateRun(getSelectedVolume());
    // A turn can leave the model floating or sunk, so it is set down after the rotation, never
    // before.
    OnPlatform();
    update();
}

void Viewer::SetLayer(int n)
{
    m_currentLayer = n;
    if (m_host && m_host->isEditViewerMode()) {
        ZOLTfffProcessor& processor = m_host->processor();
        // Thousandths of a millimetre: layer 5 at a thickness of 200 gives 1000, which is drawn at
        // height 1.0. The editor must get the new height before the plane is rebuilt from it
        // below.
        const int z = n * processor.config.layerThickness;
        processor.supportEditor.setZ(&m_host->plate().support, z);
        if (context())
            makeCurrent(Pass::NoDrawing);
        m_editPlane.updateBufferData(m_host->plate().support, processor.supportEditor, z * 0.001);
    }
    update();
}

void Viewer::setVisualMoveLine(bool on)
{
    m_paths.setShowTravel(on);
    update();
}

// A machine with its zero in the middle of the bed has paths around (0, 0), while the view's plate
// starts at a corner. Half the bed is added: 220 x 200 gives (110, 100, 0). Run it again when the
// machine profile changes.
void Viewer::calc_PathOffset()
{
    if (!m_host)
        return;
    const MachineProfile& machine = m_host->engineSettings().machineProfile();
    if (machine.machine_center_is_zero.value)
        m_pathOffset = QVector3D(float(machine.machine_width.value * 0.5), float(machine.machine_depth.value * 0.5), 0.0f);
    else
        m_pathOffset = QVector3D(0.0f, 0.0f, 0.0f);
}
