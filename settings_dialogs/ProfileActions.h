#pragma once
// The window's profile commands: open the advanced dialog, reset the profile
// to the material's shipped defaults, import and export a profile file. The
// window's slots forward here; file dialogs sit behind a chooser so tests can
// answer them.
#include <QString>

class ProfileDialogHost;
struct PrinterModelFiles;
class ProfileSettingDlg;
class QWidget;

class ProfileFileChooser {
public:
    virtual ~ProfileFileChooser() = default;
    // An empty answer means the user cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& filter) = 0;
};

// The program's chooser: the standard file dialogs.
class QtProfileFileChooser : public ProfileFileChooser {
public:
    QString openFileName(QWidget* parent, const QString& caption, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& filter) override;
};

class ProfileActions {
public:
    // All three must outlive this object; the chooser may be replaced later.
    ProfileActions(ProfileDialogHost& host, ProfileSettingDlg& dialog, ProfileFileChooser& chooser);

    void setChooser(ProfileFileChooser& chooser) { m_chooser = &chooser; }

    // Prepares and shows the advanced dialog without waiting for it.
    void ViewProfileSettingDlg();
    // Each is true when the profile (or the file) changed as asked; a failure
    // shows its message, changes nothing and slices nothing.
    bool ResetProfile();
    bool ImportProfile();
    bool ExportProfile();

private:
    void showFailure(const QString& file, const QString& reason);
    // The current printer model's shipped files, as the host names them.
    PrinterModelFiles modelFiles() const;

    ProfileDialogHost& m_host;
    ProfileSettingDlg& m_dialog;
    ProfileFileChooser* m_chooser;
};
