/*
 * Lets one object serve the scale, move and rotation windows by forwarding their calls to a single
 * Viewer. It keeps no state but the viewer pointer, so each answer reflects the selection at the
 * moment of the call. The viewer is not owned and must outlive the calls made here.
 */
#pragma once
// The 3D view as the tool windows see it: their calls go straight to the
// view's slots, and its selection signal is passed on.
#include "dialogs/ToolWindowView.h"
#include "viewer/VboVolume.h"
#include "viewer/Viewer.h"

class ViewerToolView : public ScaleToolView, public MoveToolView, public RotationToolView {
public:
    explicit ViewerToolView(Viewer* viewer, QObject* parent = nullptr)
        : ScaleToolView(parent)
        , m_viewer(viewer)
    {
        // Signal to signal: the view's selection change is emitted again as this object's own. Qt
        // drops the connection when either object is destroyed.
        connect(viewer, &Viewer::VolumeSelected, this, &ScaleToolView::VolumeSelected);
    }

    // Returns false with nothing selected and leaves `factors` and `size` as they were, so a
    // caller must check the result before using them.
    bool selectedScale(QVector3D& factors, QVector3D& size) override
    {
        VboVolume* v = m_viewer->getSelectedVolume();
        if (!v)
            return false;
        factors = v->scaleFactors();
        size = v->calc_size();
        return true;
    }

    void SelectedVolumeTranslate(double x, double y, double z) override { m_viewer->SelectedVolumeTranslate(x, y, z); }
    void BedCenter() override { m_viewer->BedCenter(); }
    void ResetPosition() override { m_viewer->ResetPosition(); }
    void OnPlatform() override { m_viewer->OnPlatform(); }
    void SelectedVolumeRotate_X(double degree) override { m_viewer->SelectedVolumeRotate_X(degree); }
    void SelectedVolumeRotate_Y(double degree) override { m_viewer->SelectedVolumeRotate_Y(degree); }
    void SelectedVolumeRotate_Z(double degree) override { m_viewer->SelectedVolumeRotate_Z(degree); }
    void ResetOrientation() override { m_viewer->ResetOrientation(); }
    void LayFlat() override { m_viewer->LayFlat(); }
    void SelectedVolumeScale(double x, double y, double z) override { m_viewer->SelectedVolumeScale(x, y, z); }
    void SelectedVolumeScale2(double scale, int dim, bool isUniform) override
    {
        m_viewer->SelectedVolumeScale2(scale, dim, isUniform);
    }
    void SelectedVolumeScale2_mm(double scaleMM, int dim, bool isUniform) override
    {
        m_viewer->SelectedVolumeScale2_mm(scaleMM, dim, isUniform);
    }
    void MaxSize() override { m_viewer->MaxSize(); }
    void ResetScale() override { m_viewer->ResetScale(); }
    // Only schedules a repaint: several calls before the event loop paints end in one frame.
    void updateGL() override { m_viewer->update(); }

    Viewer* viewer() const { return m_viewer; }

private:
    Viewer* m_viewer;
};
