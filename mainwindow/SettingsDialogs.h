#pragma once
// The three profile dialogs the window creates at start-up. Until the
// settings dialogs library provides them, small stand-ins in this folder do
// what start-up and the mode switch need; swap these names for the real
// classes and delete StandInSettingsDialogs.* when they arrive.
namespace standin {
class ProfileSettingDlg;
class ProfileSettingEasymodeDlg;
class ProfileSettingMachineDlg;
} // namespace standin

using ProfileSettingDlg = standin::ProfileSettingDlg;
using ProfileSettingEasymodeDlg = standin::ProfileSettingEasymodeDlg;
using ProfileSettingMachineDlg = standin::ProfileSettingMachineDlg;
