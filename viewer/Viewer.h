#pragma once
// The program's one 3D view: the printer's bed, the models on the plate with
// their outlines, the layer paths and the support edit plane, picking by an
// off-screen colour buffer, mouse and key input, context menus, model
// commands and camera presets. It keeps no model list: models are reached
// through the window's plate by index.
#include "viewer/VboEditPlane.h"
#include "viewer/LayerViewCache.h"
#include "viewer/VboPath.h"
#include "viewer/PlatePicture.h"
#include "viewer/PrintableRoom.h"

#include <QGLViewer/qglviewer.h>
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QVector3D>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QOpenGLFramebufferObject;
class QOpenGLShaderProgram;
class QVector2D;
class MeshOverlay;
class ViewerHost;
class ViewerCommands;
class VboVolume;
class zoltVolume;
class ConfigSettings;

class Viewer : public QGLViewer {
    Q_OBJECT
public:
    explicit Viewer(QWidget* parent = nullptr);
    ~Viewer() override;

    // The window behind the view and the commands its keys and menu ask of
    // it; both set right after the form is built.
    void setHost(ViewerHost* host) { m_host = host; }
    ViewerHost* host() const { return m_host; }
    void setCommands(ViewerCommands* commands) { m_commands = commands; }
    // The analysis overlay while its window shows; null for none.
    void setMeshOverlay(MeshOverlay* overlay) { m_overlay = overlay; }

    // Models of the plate.
    VboVolume* getVolume(int i) const;
    VboVolume* getSelectedVolume() const { return getVolume(m_selectedIndex); }
    int getSelectedVolumeIndex() const { return m_selectedIndex; }
    int getHoveredVolumeIndex() const { return m_hoveredIndex; }
    int getHoveredPart() const { return m_hoveredPart; }
    bool isMouseOnVolume() const { return m_onVolume; }
    bool isMouseOnPlane() const { return m_onPlane; }
    QVector3D pickedPoint() const { return m_pickedPoint; }
    const unsigned char* pickedPixel() const { return m_pickedPixel; }
    void selectVolume(int i);
    // Further selected models (no input adds any; the merge command reads it).
    std::vector<int>& multiSelection() { return m_multiSelection; }

    // Layer paths and the support edit plane.
    VboPath& layerPaths() { return m_paths; }
    // Layer paths whose buffers live in this view's context: it is made current for their uploads and clears.
    void bindPaths(VboPath& paths);
    VboEditPlane& editPlane() { return m_editPlane; }
    // The view's context made current for GL work outside its paint. A pass
    // that draws checks for room first, as the paint does: the software
    // renderer ends the program when a mapping of its own fails. Models whose
    // upload ran out are uploaded again there once their room is back.
    enum class Pass {
        Draw,     // throws std::bad_alloc without room: the step fails as any that runs out
        Pick,     // may simply go undone (a hover's pick): false without room
        NoDrawing // uploads, giving GL objects back, reading the context's strings
    };
    bool makeCurrent(Pass pass);
    int currentLayer() const { return m_currentLayer; }
    void calc_PathOffset();
    QVector3D pathOffset() const { return m_pathOffset; }

    // Bed, colours, toggles.
    void setBedSize(int x, int y, int z);
    QVector3D bedSize() const { return m_bedSize; }
    QVector3D plateCenter() const { return m_plateCenter; }
    void setColorDefaultRGB(int r, int g, int b);
    QColor defaultColor() const { return m_colorDefault; }
    // Colour of the selection outline for the current model colour, alpha 30.
    QColor outlineColor() const;
    static QColor outlineColorFor(const QColor& modelColor, const QColor& fallback);
    void setToggleAll(bool on);
    bool toggle(int i) const { return i >= 0 && i < int(m_toggles.size()) && m_toggles[size_t(i)]; }
    bool isMaxSizeLimited() const { return m_maxSizeLimited; }
    void setMaxSizeLimited(bool on) { m_maxSizeLimited = on; }
    float maxCameraDistance() const { return m_maxCameraDistance; }
    // Camera distance to the pivot along the view direction.
    double pivotDistance() const;
    // The outline's line thickness in pixels at the current camera distance.
    float outlineThickness() const;
    // True once the outline program compiled and linked.
    bool hasOutlineProgram() const { return m_outlineProgramOk; }

    // Picking.
    bool readPixelFBO(QOpenGLFramebufferObject* buffer, const QPoint& position, float* point, unsigned char* pixel);
    QOpenGLFramebufferObject* pickingBuffer() const { return m_pickingBuffer.get(); }
    QOpenGLFramebufferObject* outlineBuffer() const { return m_outlineBuffer.get(); }
    QOpenGLFramebufferObject* maskBuffer() const { return m_maskBuffer.get(); }
    qglviewer::Vec unProjectPoint(double x, double y, double depth);
    void convertClickToLine(const QPoint& position, qglviewer::Vec& origin, qglviewer::Vec& direction);
    void updateCurrentState();
    void updateViewerState(const QPoint& position);
    bool isFocusIn() const { return m_focusIn; }
    void setFocusIn(bool on) { m_focusIn = on; }
    // Device pixels of a logical length: the ratio read as a real number and rounded.
    int toDevicePixels(double logical) const;

    // Context menus.
    void creatContextMenu();
    void changeLang();

    // Camera fits.
    void fitCameraToVolume(const VboVolume* volume, const qglviewer::Vec& viewDirection, const qglviewer::Vec& upVector);
    void fitCameraToModel(const qglviewer::Vec& viewDirection, const qglviewer::Vec& upVector);

    // Printable-area check: 1 fits, 0 outside the box, -1 back corner, -2 front block.
    int checkVolumeRange(VboVolume* v);
    static double calculateXYmargin(const ConfigSettings& s);
    static double calculateZmargin(const ConfigSettings& s);
    // Pictures at one pixel per millimetre, each model in (index, 0, 255):
    // the plate from above (mode 1 all but the selected, 2 the selected only,
    // else all), one model from above framed by its bounds, and the selected
    // model from the front side along x.
    QImage saveToImageUpperView_all(int mode);
    QImage saveToImageUpperView_one(int index);
    QImage checkUpperFrontRegionImage();

    // Arranging many new models in turn, as a split does: the plate is drawn
    // from above once and each arranged model is added to that picture, instead
    // of drawing every placed model again for each new one. The picture starts
    // with the models before `firstArranged`; those from it on are the ones
    // arranged in between, each once.
    void beginArranging(int firstArranged);
    void endArranging();
    bool isArranging() const { return m_arrangedCount >= 0; }

    // What the view has drawn offscreen so far (placing's plate pictures, the
    // range checks, thumbnails): placing a model costs a few drawings of it
    // and a small piece of the plate, never the whole plate again.
    struct OffscreenDrawn {
        qint64 pictures = 0;
        qint64 models = 0; // model drawings, summed over the pictures
        qint64 pixels = 0; // pixels read back
    };
    const OffscreenDrawn& offscreenDrawn() const { return m_offscreenDrawn; }
    // Frames the paint drew whole: one left undrawn for want of room shows an empty view.
    qint64 framesDrawn() const { return m_framesDrawn; }

    // Pushes every model of others that overlaps moved out of its way, and on.
    void moving(const zoltVolume* moved, const std::vector<zoltVolume*>& others);

public slots:
    // Cameras.
    void IsometricCamera();
    void ResetCamera();
    void TopView();
    void RightView();
    void LeftView();
    void FrontView();

    // Model commands on the selected model.
    void SelectedVolumeTranslate(double x, double y, double z);
    void SelectedVolumeRotate(double degree, double axis_x, double axis_y, double axis_z);
    void SelectedVolumeRotate_X(double degree);
    void SelectedVolumeRotate_Y(double degree);
    void SelectedVolumeRotate_Z(double degree);
    void ResetOrientation();
    void SelectedVolumeScale(double scale_x, double scale_y, double scale_z);
    void SelectedVolumeScale_mm(double scale_x_mm, double scale_y_mm, double scale_z_mm);
    void SelectedVolumeScale2(double scale, int dim, bool isUniform = false);
    void SelectedVolumeScale2_mm(double scale_mm, int dim, bool isUniform = false);
    void ResetScale();
    void ResetPosition();
    void BedCenter();
    void OnPlatform();
    void LayFlat();
    void MaxSize();
    void MaxSize(bool deformOrigin);
    void maxSizeSubFunction(VboVolume* v, int state);
    void maxSizeSubFunction(VboVolume* v, int state, bool deformOrigin);
    void MaxSize_XYLimit() { MaxSize_XYLimit(false); }
    void MaxSize_XYLimit(bool deformOrigin);
    void MaxSize_ZLimit() { MaxSize_ZLimit(false); }
    void MaxSize_ZLimit(bool deformOrigin);

    // Layer view.
    void SetLayer(int n);
    void setVisualMoveLine(bool on);
    // While a drag or the wheel moves the camera, the layer view draws lower
    // layers of at most about this many lines; the still view after it all of them.
    void setMovingLineBudget(long long lines) { m_movingLines = lines; }
    long long movingLineBudget() const { return m_movingLines; }
    bool cameraMoving() const;

    // Placement of new models.
    void arrangeSelectedVolume();
    void arrangeSelectedVolume(QVector3D target);
    void reArrangeAll();

    void showContextMenu(const QPoint& position);
    void setRenderingTwoSide(bool on);

public:
    // Thumbnails of the plate and of the selected model. The plate's is
    // written whole as "Thumbnail.png" in the data folder; false when the
    // plate is empty or the picture could not be made or written (no old
    // picture is left behind then).
    bool saveThumbnail();
    QImage saveThumbnail_SelectedVolume();
    // The plate's thumbnail as the plate stands, to be drawn on any thread
    // while the plate stays as it is.
    PlatePicture platePicture();

signals:
    void VolumeSelected();
    void MouseIsOnVolume(int index);
    void MouseIsOnVolumeMaterial(int part);
    void MouseIsOutVolume();
    void NoSelectedVolume();

protected:
    // Compiles and links the outline program from folder/outline.vert and
    // folder/outline.frag; on failure one line on standard error and no program.
    void buildOutlineProgram(const QString& folder);

    void init() override;
    void preDraw() override;
    void paintGL() override;
    void draw() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeGL(int width, int height) override;

    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

public:
    // Drawing passes; public so the passes can be driven one by one.
    void drawGridBox();
    void drawFrontUpperRegion();
    void drawNormalMode();
    void drawLayerMode();
    void drawEditMode();
    void draw_FBO();
    void drawMeshs();
    void drawOutline2();
    void temRenderScreenAlignedQuad();
    void draw_FBO_Plane();
    void drawSupport();
    void drawCornerAxis();
    void drawAxis_new2(double length);

private:
    // Outside the view only through makeCurrent(Pass), which checks for room.
    using QGLViewer::makeCurrent;
    // Room for the GL library to draw, and the failed uploads taken up again where it allows.
    bool roomToDraw();
    // The step fails as any that runs out.
    [[noreturn]] static void ranOut();
    // A scale change of the selected model, then the range check; the
    // maximum-size flag no longer holds for a size the user chose.
    template <class Change>
    void scaleSelectedVolume(Change change)
    {
        VboVolume* v = getSelectedVolume();
        if (!v || !change(*v))
            return;
        checkVolumeRange(v);
        m_maxSizeLimited = false;
    }
    void makeBuffers();
    // The models the outline marks: the multi-selection, the selected and the hovered one.
    std::vector<const VboVolume*> outlinedModels() const;
    // The visible pass can leave the outline's mask in the stencil: drawn
    // into the view's own picture, and every outlined model's filled drawing
    // covering all its triangles as the mask's drawing does.
    bool canMarkOutlined(const std::vector<const VboVolume*>& outlined) const;
    // Into the bound mask buffer: white where the visible pass marked.
    void maskFromMarks();
    // Once per process, on a software renderer: heap memory stays with the
    // process between frames.
    void keepFrameMemory();
    // Off-screen picture of the given models (index, instance) in their
    // picking blue, orthographic box and eye as given; null without a context.
    // Picture of w x h pixels drawn offscreen by `draw` (with a depth buffer
    // when asked), both matrices starting as identity; GL state kept. A
    // picture without one of the `models` it draws would be wrong: where
    // one's upload ran out and has no room yet, it fails as a step that ran out.
    QImage renderOffscreen(int w, int h, bool depth, const std::vector<const VboVolume*>& models,
                           const std::function<void()>& draw);
    // `window`, when given, is where the whole view lies in the w x h
    // picture's pixels (bottom-up): a piece of a larger view, drawn as that view draws it.
    QImage renderOrtho(int w, int h, const double box[6], const qglviewer::Vec& eye, const qglviewer::Vec& centre,
                       const qglviewer::Vec& up, const std::vector<std::pair<int, VboVolume*>>& models,
                       const QRect& window = QRect());
    QImage topViewOf(const std::vector<std::pair<int, VboVolume*>>& models);
    // The pixels `piece` (rows from the top) of the plate's top view of one model.
    QImage topViewPiece(int index, VboVolume* v, const QRect& piece);
    QImage sideViewOf(int index, VboVolume* v);
    QImage renderThumbnail(const std::vector<VboVolume*>& models, int w, int h);
    int indexOf(const VboVolume* v) const;
    // The window's engine settings record (converted once per profile change), for the margins.
    const ConfigSettings* engineRecord();
    // What the machine and the profiles' margins leave a model, in millimetres.
    // Needs the host.
    using PlateRoom = placement::PrintableRoom;
    PlateRoom plateRoom();
    static int limitingAxis(const QVector3D& target, const QVector3D& size, double& factor);
    // limitingAxis for the model's size, printing the size and the factor.
    int reportedLimitingAxis(VboVolume* v, const QVector3D& target, double& factor);
    // The limited steps of MaxSize: the model scaled down to target along axis
    // (nothing when there is no room), marked limited unless deformOrigin, on the plate.
    void scaleDownTo(VboVolume* v, const QVector3D& target, int axis, double factor, bool deformOrigin);
    void dropToPlate(VboVolume* v);
    // Device-pixel box (bottom-up rows) around the given models' bounding spheres.
    QRect screenBox(const std::vector<const VboVolume*>& models) const;
    // The picking colours and depth of the device pixel at position (top-down
    // rows) drawn into the picking buffer as the view shows the models now,
    // that pixel only and only by the models that can reach it: a hover or
    // click pays for what lies under the pointer, a frame for nothing. Models
    // whose buffers wait for the next frame are not on screen yet and left out.
    void drawPickingAt(const QPoint& position);
    // False only when the model's bounding sphere, lowered by sink, keeps off
    // the device pixel (x, row), rows bottom-up; needs the camera's matrices loaded.
    bool mayCover(const VboVolume& v, double sink, int x, int row) const;
    void bindDefaultFramebuffer();
    bool isModelCodeWithRegions() const;
    // The grid box shows the forbidden block along the top front edge.
    bool showsFrontRegion() const;
    double objectSinkMM() const;
    // The camera fit of a middle click, also the one of a left double-click.
    void fitForMiddleButton();
    void applyBrush(Qt::KeyboardModifiers modifiers);
    int modelCount() const;
    void stepSlider(int delta);

    ViewerHost* m_host = nullptr;
    ViewerCommands* m_commands = nullptr;
    MeshOverlay* m_overlay = nullptr;
    std::vector<bool> m_toggles;
    VboPath m_paths;
    VboEditPlane m_editPlane;
    int m_currentLayer = 0;
    bool m_maxSizeLimited = false;
    float m_backCornerWidth = 4.0f;
    float m_backCornerDepth = 14.0f;
    float m_frontBlockDepth = 12.0f;
    float m_frontBlockHeight = 10.0f;
    std::vector<int> m_multiSelection;
    // Top-level menus without a parent, so they keep the application's look.
    std::unique_ptr<QMenu> m_menuVolume;
    std::unique_ptr<QMenu> m_menuEmpty;
    std::unique_ptr<QMenu> m_menuSupport;
    std::unique_ptr<QMenu> m_menuLayer;
    QAction* m_actions[8] = {};
    QPoint m_pointerPosition;
    QPoint m_pressPosition;
    int m_pressedButton = 0;
    QVector3D m_pickedPoint;
    unsigned char m_pickedPixel[3] = {0, 0, 0};
    bool m_onVolume = false;
    bool m_onPlane = false;
    int m_selectedIndex = -1;
    int m_hoveredIndex = -1;
    int m_hoveredPart = -1;
    qglviewer::Vec m_dragAnchor;
    qglviewer::Vec m_dragStep;
    QColor m_colorBackground {208, 208, 208};
    QColor m_colorDefault {230, 240, 50};
    QColor m_colorDisable {150, 150, 150};
    QColor m_colorOutlineFallback {255, 50, 50, 30};
    QColor m_colorSupportPlane {255, 255, 255, 250};
    int m_cellsX = 21;
    int m_cellsY = 20;
    float m_cellSize = 10.0f;
    QVector3D m_bedSize {210.0f, 200.0f, 195.0f};
    QVector3D m_plateCenter {105.0f, 100.0f, 97.5f};
    // The plate from above while arranging, as the search reads it (occupied
    // pixels grown for the gap between models), and how many models it shows.
    std::vector<uint8_t> m_arrangedOccupied;
    int m_arrangedCount = -1;
    OffscreenDrawn m_offscreenDrawn;
    qint64 m_framesDrawn = 0;
    float m_maxCameraDistance = 500.0f;
    float m_minCameraDistance = 1.0f;
    double m_plateSceneRadius = 160.0;
    double m_modelSceneRadius = 500.0;
    std::unique_ptr<QOpenGLFramebufferObject> m_pickingBuffer;
    std::unique_ptr<QOpenGLFramebufferObject> m_maskBuffer;
    std::unique_ptr<QOpenGLFramebufferObject> m_outlineBuffer;
    LayerViewCache m_layerCache;
    long long m_movingLines = 150000;
    // Runs from each wheel step until the wheel has rested a moment.
    QTimer m_wheelTurning;
    QVector3D m_pathOffset;
    bool m_focusIn = false;
    std::unique_ptr<QOpenGLShaderProgram> m_outlineProgram;
    bool m_outlineProgramOk = false;
    // The stencil of this frame holds the outlined models' cover.
    bool m_outlineMarked = false;
    int m_repairSteps = 0;
    // Memory ran out drawing this frame: told once the paint has ended.
    bool m_frameRanOut = false;
};
