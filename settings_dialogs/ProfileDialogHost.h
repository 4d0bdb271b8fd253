#pragma once
// What the profile dialogs need of the main window, in small pieces: each
// dialog is handed the pieces it uses when it is made. The dialogs never
// include the window; the window implements the pieces, tests fake them.
#include <QString>

class EngineSettings;
class QWidget;

// Every profile dialog: the window, the profiles it edits, the window settings
// it reads and the window's reactions to a saved change.
class ProfileDialogHost {
public:
    virtual ~ProfileDialogHost() = default;

    // The window widget: parent of the dialogs and of their messages.
    virtual QWidget* hostWindow() = 0;
    // The profiles the dialogs edit, with their engine settings record.
    virtual EngineSettings& engineSettings() = 0;

    // "C" or "F".
    virtual QString temperatureUnit() const = 0;
    // "KV410", "KV520", "KV521", "KV522" or "KV630".
    virtual QString printerModelCode() const = 0;
    // The shipped folder of the current printer model, always ending in "/".
    virtual QString profileFolder() const = 0;

    // View mode: exactly one of the three is true.
    virtual bool isNormalViewerMode() const = 0;
    virtual bool isLayerViewerMode() const = 0;
    virtual bool isEditViewerMode() const = 0;

    virtual bool plateHasModels() const = 0;
    virtual bool hasSelectedModel() const = 0;
    // The viewer's printable-range check of the selected model; marks it when
    // it lies outside. 1 fits, 0 or below does not (0 with no selection).
    virtual int checkSelectedModelRange() = 0;
    // Slices the plate again; false on refusal, failure or cancel.
    virtual bool Slice() = 0;
    // Builds the supports again in the support-edit view; false on refusal or failure.
    virtual bool EditSupport() = 0;
};

// What the last slice found, kept until the next one, and the window's model
// warnings about it.
class SliceWarningHost {
public:
    virtual ~SliceWarningHost() = default;

    virtual bool sliceFoundThinParts() const = 0;
    virtual bool sliceFoundOverhangs() const = 0;
    virtual bool sliceRaftPathShort() const = 0;
    // The user ticked "do not show again" until the next model load.
    virtual bool thinOverhangWarningSuppressed() const = 0;
    // kind 1 thin walls and overhangs, 2 thin walls, 3 overhangs; does nothing when suppressed.
    virtual void showWarningAboutModel_Thin_Overhang(bool suppressed, int kind) = 0;
    virtual void showWarningAboutModel_RaftPathLength() = 0;
};

// The setting mode, the easy preset, the mode label and the user settings
// store (easy-mode and printer settings dialogs).
class EasyPresetHost {
public:
    virtual ~EasyPresetHost() = default;

    // "easy" or "advanced".
    virtual QString settingMode() const = 0;
    // "fast", "normal", "silent" or "quality".
    virtual QString easyPreset() const = 0;
    virtual void setEasyPreset(const QString& name) = 0;
    // Writes one key of the user settings store and writes the store to disk at once.
    virtual void setProps(const QString& key, const QString& value) = 0;
    // The mode label's text for the current mode and easy preset, and the label itself.
    virtual QString getCurrentMode() const = 0;
    virtual void setModeLabel(const QString& text) = 0;
};

// The printer model switch (printer settings dialog).
class PrinterModelHost {
public:
    virtual ~PrinterModelHost() = default;

    // The shipped folder with one sub-folder per printer model, without a final "/".
    virtual QString modelRoot() const = 0;
    // The model setting (stored under "model"): the folder name of the current printer model.
    virtual QString modelSetting() const = 0;
    virtual void setModelSetting(const QString& model) = 0;
    virtual void setPrinterModelCode(const QString& code) = 0;
    virtual void setProfileFolder(const QString& folder) = 0;
    // The viewer: build volume in millimetres, camera back to the model's start view, redraw.
    virtual void setBedSize(int width, int depth, int height) = 0;
    virtual void resetCamera() = 0;
    virtual void redraw() = 0;
};

// After a save in the layer view: the raft-path warning when the last slice
// found one, then the thin-wall/overhang warning by what it found.
void showLastSliceWarnings(SliceWarningHost& host);
