/*
 * Gives the 3D view its analysis colours: drawOverlay asks coversModel first, which also proves
 * the dialog exists before its overhang box is read.
 */
#include "analysis/AnalysisOverlay.h"

#include "analysis/VolumeAnalysisDialog.h"
#include "analysis/zoltVolumeAnalysis.h"

bool AnalysisOverlay::coversModel(const zoltVolume* model) const
{
    const VolumeAnalysisDialog* dialog = m_dialog ? m_dialog() : nullptr;
    return dialog && !dialog->isHidden() && model && model == m_analysis.getVolume();
}

void AnalysisOverlay::drawOverlay(const zoltVolume* model)
{
    if (!coversModel(model))
        return;
    if (m_dialog()->isOverhangChecked())
        m_analysis.drawOverhang();
    else
        m_analysis.drawThickness();
}
