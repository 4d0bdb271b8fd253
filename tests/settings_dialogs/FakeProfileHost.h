/*
 * Stands in for the main window by implementing the dialogs' host interfaces on one widget, so a
 * test passes the same object for each of them. Queries read public fields that a test sets
 * beforehand, and setters write those fields, so what a dialog changes is what it reads back next.
 * Requested actions are added to one list and property writes to another, in the order they
 * arrive. Neither list empties itself, so a test clears them before the step it wants to look at.
 */
#pragma once
// A window stand-in for the profile dialogs: owns the profiles, answers the
// window's settings from plain members and records what the dialogs ask it to do.
#include "settings_dialogs/ProfileDialogHost.h"

#include "profiles/EngineSettings.h"

#include <QStringList>
#include <QWidget>

class FakeProfileHost : public QWidget,
                        public ProfileDialogHost,
                        public SliceWarningHost,
                        public EasyPresetHost,
                        public PrinterModelHost {
public:
    FakeProfileHost() { resize(1200, 800); }

    QWidget* hostWindow() override { return this; }
    EngineSettings& engineSettings() override { return settings; }
    // Short ways in for the tests; the profiles are taken writable.
    SliceProfile& profile() { return settings.editSliceProfile(); }
    // A reference into the settings this host owns; it is valid only as long as the host.
    MachineProfile& machine() { return settings.editMachineProfile(); }
    ConfigSettings& config() { return settings.record(); }

    QString temperatureUnit() const override { return unit; }
    QString printerModelCode() const override { return model; }
    QString profileFolder() const override { return folder; }

    // One number answers all three view questions, so at most one is true; a value outside 0 to 2
    // makes them all false.
    bool isNormalViewerMode() const override { return view == 0; }
    bool isLayerViewerMode() const override { return view == 1; }
    bool isEditViewerMode() const override { return view == 2; }

    bool plateHasModels() const override { return models; }
    bool hasSelectedModel() const override { return selected; }
    // The result is fixed; only the fact of the call is of interest.
    int checkSelectedModelRange() override
    {
        calls << "checkSelectedModelRange";
        return 1;
    }

    // The call is recorded even when sliceResult makes it report failure.
    bool Slice() override
    {
        calls << "Slice";
        return sliceResult;
    }
    bool EditSupport() override
    {
        calls << "EditSupport";
        return true;
    }

    bool sliceFoundThinParts() const override { return thin; }
    bool sliceFoundOverhangs() const override { return overhang; }
    bool sliceRaftPathShort() const override { return raftShort; }

    bool thinOverhangWarningSuppressed() const override { return suppressed; }
    void showWarningAboutModel_Thin_Overhang(bool s, int kind) override
    {
        // A false flag with kind 2 becomes "Thin_Overhang 0 2".
        calls << QStringLiteral("Thin_Overhang %1 %2").arg(s ? 1 : 0).arg(kind);
    }
    void showWarningAboutModel_RaftPathLength() override { calls << "RaftPathLength"; }

    QString modelRoot() const override { return root; }
    // The stored model and the current model code are separate fields, so a test can tell whether
    // a switch updated both.
    QString modelSetting() const override { return storedModel; }
    void setModelSetting(const QString& m) override { storedModel = m; }
    void setPrinterModelCode(const QString& code) override { model = code; }
    void setProfileFolder(const QString& f) override { folder = f; }
    QString settingMode() const override { return mode; }
    QString easyPreset() const override { return preset; }
    void setEasyPreset(const QString& name) override { preset = name; }
    // Only records the write. The preset field changes through setEasyPreset() alone.
    void setProps(const QString& key, const QString& value) override { props << key + "=" + value; }
    // For example "easy fast"; a dialog may hand this text back through setModeLabel().
    QString getCurrentMode() const override { return mode + " " + preset; }
    void setModeLabel(const QString& text) override { modeLabel = text; }
    void setBedSize(int width, int depth, int height) override
    {
        bed = QStringLiteral("%1 x %2 x %3").arg(width).arg(depth).arg(height);
    }
    void resetCamera() override { calls << "resetCamera"; }
    void redraw() override { calls << "redraw"; }

    EngineSettings settings;
    QString unit = QStringLiteral("C");
    QString model = QStringLiteral("KV520");
    QString folder;
    int view = 0; // 0 normal, 1 layer, 2 support edit
    bool models = false;
    bool selected = false;
    bool sliceResult = true;
    bool thin = false;
    bool overhang = false;
    bool raftShort = false;
    bool suppressed = false;
    QStringList calls;
    // Printer model switch and easy presets.
    QString root;
    QString storedModel;
    QString mode = QStringLiteral("advanced");
    QString preset = QStringLiteral("normal");
    QString modeLabel;
    // Empty until a dialog sets a size, then for example "210 x 200 x 195".
    QString bed;
    QStringList props; // "key=value" in the order written
};
