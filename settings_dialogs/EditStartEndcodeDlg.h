#pragma once
// The start and end G-code of the current printer model, edited in memory for
// the session; the next conversion of the profiles builds the file's start and
// end blocks from them.
#include "ui_EditStartEndcodeDlg.h"

#include <QDialog>

class MachineProfile;
class ProfileToConfig;
class SliceProfile;

class EditStartEndcodeDlg : public QDialog {
    Q_OBJECT

public:
    // Builds, fills and runs the editor; returns when it has closed.
    EditStartEndcodeDlg(QWidget* parent, SliceProfile* sliceProfile, MachineProfile* machineProfile,
                        ProfileToConfig* profileToConfig);
    // Builds and fills the editor without running it, so a caller can drive it.
    struct NoRun {};
    EditStartEndcodeDlg(QWidget* parent, SliceProfile* sliceProfile, MachineProfile* machineProfile,
                        ProfileToConfig* profileToConfig, NoRun);
    ~EditStartEndcodeDlg() override = default;

    void reUI();
    Ui_EditStartEndcodeDlg& form() { return ui; }

public slots:
    void accept() override;
    void UpdateData();
    void LoadSettingValue();
    void SaveSettingValue();

private:
    void build();

    ProfileToConfig* m_ProfileToConfig;
    SliceProfile* m_SliceProfile;
    MachineProfile* m_MachineProfile;
    Ui_EditStartEndcodeDlg ui;
    // The texts as the editors showed them after loading or the last store.
    QString m_shownStart;
    QString m_shownEnd;
};
