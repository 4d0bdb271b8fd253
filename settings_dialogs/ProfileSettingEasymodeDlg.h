#pragma once
// The beginner's profile dialog: one of four quick-print presets, a material
// and a support type. A preset is a whole slicing profile file shipped in the
// current printer model's folder, one per preset and material.
#include "ui_ProfileSettingEasymodeDlg.h"

#include <QDialog>

class EasyPresetHost;
class ProfileDialogHost;
class SliceWarningHost;
class SliceProfile;

class ProfileSettingEasymodeDlg : public QDialog {
    Q_OBJECT

public:
    // The host is the window whose profile the dialog edits; its window is the
    // dialog's parent. The preset and warnings are the window's.
    ProfileSettingEasymodeDlg(ProfileDialogHost& host, EasyPresetHost& preset, SliceWarningHost& warnings,
                              Qt::WindowFlags flags);
    ~ProfileSettingEasymodeDlg() override = default;

    void LoadSettingValue();
    void SetDisabledApplyButton();
    void SetUIcontrolByMachineModel();
    // The "normal" preset of the profile's material, support type kept. False
    // when the preset file cannot be read; the profile is then unchanged.
    bool UpdateSettingValueTosliceProfile_normal();
    void reUI();

    // "profile_setting_easy_<stem>_<material>.ini" in `folder` (which ends in "/").
    // A material outside the five known ones has no preset: empty.
    static QString presetFile(const QString& folder, const QString& stem, int material);

    bool settingChanged() const { return b_settingChanged; }
    Ui_ProfileSettingEasymodeDlg& form() { return ui; }

public slots:
    void accept() override;
    void UpdateData();
    void SetEnabledApplyButton();
    // False when the preset file cannot be read; nothing changes then.
    bool SaveSettingValue();

private:
    void setItemTexts();

    // The window's profiles, taken writable at each use so that the owner
    // converts its record again after any edit made here.
    SliceProfile* editSlice() const;

    ProfileDialogHost* m_mainWindow;
    EasyPresetHost* m_preset;
    SliceWarningHost* m_warnings;
    bool b_settingChanged = false;
    Ui_ProfileSettingEasymodeDlg ui;
};
