#pragma once
// Stand-ins for the profile dialogs, reduced to what start-up, the mode
// switch and the language change call. Replaceable as a whole (see
// SettingsDialogs.h).
#include <QDialog>
#include <QStringList>

class ConfigSettings;
class MachineProfile;
class SliceProfile;
class morvaP;

namespace standin {

class ProfileSettingDlg : public QDialog {
    Q_OBJECT
public:
    ProfileSettingDlg(QWidget* parent, Qt::WindowFlags flags, SliceProfile* profile, MachineProfile* machine,
                      ConfigSettings* config);
    void setTemperatureUnitFtoC() {}
    void setTemperatureUnitCtoF() {}
    void reUI() {}
};

class ProfileSettingEasymodeDlg : public QDialog {
    Q_OBJECT
public:
    ProfileSettingEasymodeDlg(QWidget* parent, Qt::WindowFlags flags, SliceProfile* profile, MachineProfile* machine);
    // The "normal" preset of the profile's material from the current model
    // folder, keeping the support type; stores "EasyProp".
    void UpdateSettingValueTosliceProfile_normal();
    void reUI() {}

private:
    morvaP* window;
    SliceProfile* profile;
};

class ProfileSettingMachineDlg : public QDialog {
    Q_OBJECT
public:
    ProfileSettingMachineDlg(QWidget* parent, Qt::WindowFlags flags, MachineProfile* machine);
    QString getModel() const { return current; }
    // Switches to `model` when it is one of the folders and not already current.
    void changeModel(const QString& model);
    void reUI() {}

    // Model folders under the shipped "profile" folder, by name.
    static QStringList modelFolders();

private:
    void machineChanged(int index);

    morvaP* window;
    MachineProfile* machine;
    QStringList models;
    QString current;
};

} // namespace standin
