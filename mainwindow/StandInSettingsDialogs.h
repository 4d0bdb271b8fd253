#pragma once
// Stand-in for the advanced profile dialog, reduced to what start-up, the
// unit switch and the language change call. Replaceable as a whole (see
// SettingsDialogs.h).
#include <QDialog>

class ConfigSettings;
class MachineProfile;
class SliceProfile;

namespace standin {

class ProfileSettingDlg : public QDialog {
    Q_OBJECT
public:
    ProfileSettingDlg(QWidget* parent, Qt::WindowFlags flags, SliceProfile* profile, MachineProfile* machine,
                      ConfigSettings* config)
        : QDialog(parent, flags)
    {
        hide();
    }
    void setTemperatureUnitFtoC() {}
    void setTemperatureUnitCtoF() {}
    void reUI() {}
};

} // namespace standin
