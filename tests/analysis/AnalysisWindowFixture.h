#pragma once
// A real main window for the analysis dialogs, over the headless host.
#include "harness/analysis/AnalysisFixtures.h"
#include "analysis/VolumeAnalysisDialog.h"

#include <QMainWindow>
#include <QPointer>

namespace analysisfixtures {

// The main window: it keeps the analysis dialog the way the program does
// and forgets it, deleted later, when the dialog asks.
class Window : public QMainWindow, public analysisfixtures::FakeHost {
public:
    QPointer<VolumeAnalysisDialog> dialog;

    Window() { resize(1000, 700); }
    void DeleteAnalysisDialog() override
    {
        ++deleteRequests;
        if (!dialog)
            return;
        dialog->deleteLater();
        dialog = nullptr;
        setAllMenuEnabled(true);
    }
    // The analysis of the selected model, then the dialog, as the window opens it.
    bool openAnalysis()
    {
        analysis.clear();
        analysis.setMainWindow(this, this);
        analysis.setVolume(plate().getVolume(selected));
        analysis.slicing();
        if (!analysis.calcThickness())
            return false;
        analysis.initializeOverhang();
        setAllMenuEnabled(false);
        dialog = new VolumeAnalysisDialog(this, this);
        dialog->show();
        return true;
    }
};

} // namespace analysisfixtures
