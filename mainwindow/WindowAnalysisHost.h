#pragma once
// The main window as the analysis, lay-flat and orientation code see it: a
// child object of the window, so the analysis dialogs find it from their
// parent, and long work runs under the window's modal progress dialog.
#include "analysis/AnalysisWindow.h"

#include <QObject>
#include <QPointer>
#include <memory>

class morvaP;
class QProgressDialog;

class WindowAnalysisHost : public QObject, public AnalysisWindow {
    Q_OBJECT
public:
    explicit WindowAnalysisHost(morvaP& window);
    ~WindowAnalysisHost() override;

    zoltDataStorage& plate() override;
    EngineSettings& engineSettings() override;
    ZOLTfffProcessor* processor() override;
    ProgressSink* progressSink(const QString& title) override;
    int selectedVolumeIndex() const override;
    void rotateSelected(double degree, double x, double y, double z) override;
    void dropSelectedOnPlatform() override;
    void repaintView() override;
    QImage thumbnailOfSelected() override;
    void transferToMesh(int index) override;
    void setAllMenuEnabled(bool enabled) override;
    bool makeViewCurrent() override;
    void doneViewCurrent() override;

    zoltVolumeAnalysis& volumeAnalysis() override;
    zoltPrintOptimum& printOptimum() override;
    QString settingMode() const override;
    void DeleteAnalysisDialog() override;
    void ViewProfileSettingDlg() override;
    void ViewProfileSettingEasymodeDlg() override;

private:
    class Progress;

    morvaP& m_window;
    std::unique_ptr<Progress> m_progress;
};
