#pragma once
// What the analysis and orientation dialogs need of the main window: the
// analysis host and view the work runs on, its analysis objects, its setting
// mode and the window slots they call. The window hands it to each dialog it
// opens.
#include <QString>

class AnalysisHost;
class AnalysisView;
class zoltPrintOptimum;
class zoltVolumeAnalysis;

class AnalysisWindow {
public:
    virtual ~AnalysisWindow() = default;

    virtual AnalysisHost& analysisHost() = 0;
    virtual AnalysisView& analysisView() = 0;
    virtual zoltVolumeAnalysis& volumeAnalysis() = 0;
    virtual zoltPrintOptimum& printOptimum() = 0;
    // "easy" or "advanced".
    virtual QString settingMode() const = 0;
    // Forgets the analysis dialog (deleted later) and enables the menus again.
    virtual void DeleteAnalysisDialog() = 0;
    virtual void ViewProfileSettingDlg() = 0;
    virtual void ViewProfileSettingEasymodeDlg() = 0;
};
