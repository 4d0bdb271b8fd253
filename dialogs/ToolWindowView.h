#pragma once
// What each of the move, rotate and scale windows needs of the 3D view: its
// slots that act on the selected model, a repaint, and for the scale window
// the selected model's scale and size and word of a new selection. The
// window hands each dialog the view behind these, so the dialogs library
// stays below the viewer; tests use the same adapter.
#include <QObject>
#include <QVector3D>

class MoveToolView {
public:
    virtual ~MoveToolView() = default;
    virtual void SelectedVolumeTranslate(double x, double y, double z) = 0;
    virtual void BedCenter() = 0;
    virtual void ResetPosition() = 0;
    virtual void OnPlatform() = 0;
    virtual void updateGL() = 0;
};

class RotationToolView {
public:
    virtual ~RotationToolView() = default;
    virtual void SelectedVolumeRotate_X(double degree) = 0;
    virtual void SelectedVolumeRotate_Y(double degree) = 0;
    virtual void SelectedVolumeRotate_Z(double degree) = 0;
    virtual void ResetOrientation() = 0;
    virtual void LayFlat() = 0;
    virtual void OnPlatform() = 0;
    virtual void updateGL() = 0;
};

class ScaleToolView : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ScaleToolView() override = default;

    // Scale factors and world size (mm) of the selected model; false when none is selected.
    virtual bool selectedScale(QVector3D& factors, QVector3D& size) = 0;
    virtual void SelectedVolumeScale(double x, double y, double z) = 0;
    virtual void SelectedVolumeScale2(double scale, int dim, bool isUniform) = 0;
    virtual void SelectedVolumeScale2_mm(double scaleMM, int dim, bool isUniform) = 0;
    virtual void MaxSize() = 0;
    virtual void ResetScale() = 0;
    virtual void OnPlatform() = 0;
    virtual void updateGL() = 0;

signals:
    // A model became selected in the view (clearing the selection says nothing).
    void VolumeSelected();
};
