#pragma once
// The analysis colours as the 3D view's mesh overlay: the analysed model
// carries them while the analysis dialog is open and not hidden; the view
// itself draws overlays only in its normal view.
#include "viewer/MeshOverlay.h"

#include <functional>

class VolumeAnalysisDialog;
class zoltVolumeAnalysis;

class AnalysisOverlay : public MeshOverlay {
public:
    // dialog: the window's open analysis dialog, null when there is none.
    AnalysisOverlay(zoltVolumeAnalysis& analysis, std::function<const VolumeAnalysisDialog*()> dialog)
        : m_analysis(analysis)
        , m_dialog(std::move(dialog))
    {
    }

    bool coversModel(const zoltVolume* model) const override;
    // The overhang colours while "Display Overhang" is ticked, else the
    // thickness contours; neither while its lists do not fit the model.
    void drawOverlay(const zoltVolume* model) override;

private:
    zoltVolumeAnalysis& m_analysis;
    std::function<const VolumeAnalysisDialog*()> m_dialog;
};
