#pragma once
// The main window as the analysis, lay-flat and orientation code see it: the
// host, view and dialog seams in one child object of the window, handed to
// the analysis objects and dialogs it opens. Long work runs under the
// window's modal progress dialog.
#include "analysis/AnalysisHost.h"
#include "analysis/AnalysisView.h"
#include "analysis/AnalysisWindow.h"

#include <QObject>
#include <QPointer>
#include <memory>

class morvaP;
class QProgressDialog;

class WindowAnalysisHost : public QObject, public AnalysisHost, public AnalysisView, public AnalysisWindow {
    Q_OBJECT
public:
    explicit WindowAnalysisHost(morvaP& window);
    ~WindowAnalysisHost() override;

    zoltDataStorage& plate() override;
    EngineSettings& engineSettings() override;
    ZOLTfffProcessor& processor() override;
    ProgressSink* progressSink(const QString& title) override;
    void transferToMesh(int index) override;

    int selectedVolumeIndex() const override;
    void rotateSelected(double degree, double x, double y, double z) override;
    void dropSelectedOnPlatform() override;
    void repaintView() override;
    QImage thumbnailOfSelected() override;
    bool makeViewCurrent() override;
    void doneViewCurrent() override;

    AnalysisHost& analysisHost() override { return *this; }
    AnalysisView& analysisView() override { return *this; }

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
