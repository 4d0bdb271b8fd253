#pragma once
// The three profile dialogs the window creates at start-up. The advanced
// profile dialog is a small stand-in in this folder until the settings
// dialogs library provides it: then swap the name below for the real class
// and delete StandInSettingsDialogs.*.
class ProfileSettingEasymodeDlg;
class ProfileSettingMachineDlg;

namespace standin {
class ProfileSettingDlg;
} // namespace standin

using ProfileSettingDlg = standin::ProfileSettingDlg;
