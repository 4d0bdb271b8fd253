#pragma once
// What the analysis and orientation dialogs need of the main window beyond
// the analysis host: its analysis objects, its setting mode and the window
// slots they call. The window derives from it or keeps a child object that
// does; a dialog whose parent is not such a window does nothing.
#include "analysis/AnalysisHost.h"

#include <QString>

class QWidget;

class zoltPrintOptimum;
class zoltVolumeAnalysis;

class AnalysisWindow : public AnalysisHost {
public:
    virtual zoltVolumeAnalysis& volumeAnalysis() = 0;
    virtual zoltPrintOptimum& printOptimum() = 0;
    // "easy" or "advanced".
    virtual QString settingMode() const = 0;
    // Forgets the analysis dialog (deleted later) and enables the menus again.
    virtual void DeleteAnalysisDialog() = 0;
    virtual void ViewProfileSettingDlg() = 0;
    virtual void ViewProfileSettingEasymodeDlg() = 0;

    // The analysis window of a dialog's parent: the parent itself, or a
    // direct child object the parent keeps for the purpose; null otherwise.
    static AnalysisWindow* of(QWidget* parent);
};
