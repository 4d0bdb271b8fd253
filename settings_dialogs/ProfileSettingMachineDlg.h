#pragma once
// "Printer Setting": the printer model (the sub-folders of the shipped profile
// folder), the machine values of the window's machine profile and the e-mail
// recipients that go into every G-code header. Every change of printer model
// runs through this dialog's model list.
#include "ui_ProfileSettingMachineDlg.h"

#include <QDialog>
#include <string>
#include <vector>

class MachineProfile;
class EasyPresetHost;
class PrinterModelHost;
class ProfileDialogHost;
class SliceWarningHost;
class QLineEdit;

class ProfileSettingMachineDlg : public QDialog {
    Q_OBJECT

public:
    // The host is the window whose profiles the dialog edits; its window is the
    // dialog's parent. The printer model, preset and warnings are the window's.
    ProfileSettingMachineDlg(ProfileDialogHost& host, PrinterModelHost& printer, EasyPresetHost& preset,
                             SliceWarningHost& warnings, Qt::WindowFlags flags);
    ~ProfileSettingMachineDlg() override;

    // Selects `model` (exact, case-sensitive) in the model list, which switches
    // the whole program to it. True when `model` is the current model afterwards.
    bool changeModel(const QString& model);
    QString getModel() const;
    void setModelEnabled(bool enabled);

    // Fills the form from the machine profile's values and the e-mail settings.
    void LoadSettingValue();
    // Commits the form; false when the address list is invalid, and then nothing changed.
    bool SaveSettingValue();
    void reUI();

    bool validateEmailSingleAddress(const QString& address);
    // The pieces of `text` between `separator`s, leading spaces removed; see the e-mail list syntax.
    static std::vector<std::string> stringSplit(std::string text, char separator);

    const QString& emailAddress() const { return m_emailAddress; }
    int emailCount() const { return m_emailCount; }
    const QString& modelFolder() const { return m_modelFolder; }
    Ui_ProfileSettingMachineDlg& form() { return ui; }

public slots:
    void accept() override;
    void UpdateData();
    void machineWarning(int state);
    void validateLineEdit();
    bool validateLineEdit(QLineEdit* edit);
    bool validateEmailString();
    void machineChanged(int index);

private:
    bool switchModel(int index);
    void showMachineDefaults();
    void setHeatedBedByModel(const QString& model, bool startUp);
    void loadForm(bool quietCentre);

    ProfileDialogHost* m_mainWindow;
    PrinterModelHost* m_printer;
    EasyPresetHost* m_preset;
    SliceWarningHost* m_warnings;
    // The window's profiles, taken writable at each use so that the owner
    // converts its record again after any edit made here.
    MachineProfile* editMachine() const;
    QString m_emailAddress;
    int m_emailCount = 0;
    QString m_modelFolder;
    Ui_ProfileSettingMachineDlg ui;
    // The entry whose files are loaded: a failed switch puts the list back on it.
    int m_loadedIndex = -1;
    bool m_quietCentre = false;
};
