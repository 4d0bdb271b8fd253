#pragma once
// The advanced-mode profile dialog: every slicing value an advanced user may
// edit, on four pages, kept within the limits of the current material's
// default profile. It edits the window's own profile in place.
#include "ui_ProfileSettingDlg.h"

#include <QDialog>
#include <QHash>

class MachineProfile;
class ProfileDialogHost;
class SliceWarningHost;
class QLineEdit;
class SliceProfile;
struct ProfileSettingField;

class ProfileSettingDlg : public QDialog {
    Q_OBJECT
public:
    // The host is the window whose profiles the dialog edits; it must outlive
    // the dialog, and its window is the dialog's parent. The warnings are the
    // window's, shown after a save in the layer view.
    ProfileSettingDlg(ProfileDialogHost& host, SliceWarningHost& warnings, Qt::WindowFlags flags);
    ~ProfileSettingDlg() override;

    void LoadSettingValue();
    void SetConnectControlforApplyButton();
    void SetConnectControlforBedAdhesionType();
    void SetdisConnectControlforBedAdhesionType();
    void SetUIcontrolByMachineModel();
    void SetCurrentTabIndex(int index);
    void reUI();
    void setTemperatureUnitCtoF();
    void setTemperatureUnitFtoC();
    static double convertTemperatureUnitCtoF(double t);
    static double convertTemperatureUnitFtoC(double t);

    bool MinMaxValidation(QLineEdit* lineEdit, double minimum, double maximum);
    void WallthicknessValidation();
    void MessageERROR(QLineEdit* lineEdit, const QString& text);
    void MessageWARNING(QLineEdit* lineEdit, const QString& text);
    void MessageOK(QLineEdit* lineEdit);
    void ResetToDefaultvalueByMaterial();
    static bool CheckProfileChanged(double a, double b);

    // Close-blocking flag of the field check, read by tests.
    bool closeBlocked() const { return b_disbaleClose; }
    bool settingChanged() const { return b_settingChanged; }

public slots:
    void changedTab(int idx);
    void accept() override;
    void preCancel();
    void temp();
    void SetValueLimit();
    void CheckRaftInset();
    void SetMaterialIndex(int index);
    void SetBedAdhesionType(int adhesionType);
    bool SaveSettingValue();
    void WarningValueChanged(const QString& text);
    void WarningMessage(QLineEdit* lineEdit);
    void WarningMessageBedAdhesionType(int adhesionType);
    void SetEnabledApplyButton();
    void SetDisabledApplyButton();

protected:
    void done(int result) override;

private:
    const ProfileSettingField* fieldFor(const QObject* control) const;
    void loadField(const ProfileSettingField& field);
    void commitField(const ProfileSettingField& field);
    // Ends an edit in progress, so the field's check runs before anything else.
    void endEdit();
    // endEdit before closing: false when the field's check keeps the dialog open.
    bool editEndsClean();
    // The material's shipped defaults and limits into the profile; false when
    // the index names no material or the file was not read.
    bool readMaterialDefaults(int index);
    void relabelTemperatures(const QString& unit);
    void addComboItems(QComboBox* combo, const char* const* items, int count);
    void retranslateComboItems(QComboBox* combo, const char* const* items, int count);
    void showSettingMessage(const char* id);

    ProfileDialogHost* m_mainWindow = nullptr;
    SliceWarningHost* m_warnings = nullptr;
    // The window's profiles, taken writable at each use so that the owner
    // converts its record again after any edit made here.
    SliceProfile* editSlice() const;
    bool b_settingChanged = false;
    bool b_disbaleClose = false;
    Ui_ProfileSettingDlg ui;
    // The text each line edit showed when its cell was last loaded or
    // committed: a field whose text is still that one keeps its cell's value
    // exactly, so OK without changes never rounds or converts a stored value.
    QHash<const QLineEdit*, QString> m_loadedText;
    bool m_checking = false; // a message shown by the check takes the focus: no second check then
    bool m_closing = false;  // hiding takes the focus from the field: no check then
};
