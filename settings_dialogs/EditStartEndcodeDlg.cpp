#include "settings_dialogs/EditStartEndcodeDlg.h"

#include "dialogs/DialogFrame.h"
#include "profiles/MachineProfile.h"

#include <QIcon>

EditStartEndcodeDlg::EditStartEndcodeDlg(QWidget* parent, SliceProfile* sliceProfile, MachineProfile* machineProfile,
                                         ProfileToConfig* profileToConfig)
    : EditStartEndcodeDlg(parent, sliceProfile, machineProfile, profileToConfig, NoRun{})
{
    exec();
}

EditStartEndcodeDlg::EditStartEndcodeDlg(QWidget* parent, SliceProfile* sliceProfile, MachineProfile* machineProfile,
                                         ProfileToConfig* profileToConfig, NoRun)
    : QDialog(parent)
    , m_ProfileToConfig(profileToConfig)
    , m_SliceProfile(sliceProfile)
    , m_MachineProfile(machineProfile)
{
    build();
}

void EditStartEndcodeDlg::build()
{
    ui.setupUi(this);
    // Close button only, dragged by the body, centred over the window on every show.
    DialogFrame::install(this, DialogFrameOptions::dialogFrame());
    setWindowIcon(QIcon());
    connect(ui.pushButton_apply, &QPushButton::clicked, this, &EditStartEndcodeDlg::SaveSettingValue);
    connect(ui.pushButton_ok, &QPushButton::clicked, this, &EditStartEndcodeDlg::accept);
    LoadSettingValue();
}

void EditStartEndcodeDlg::reUI()
{
    ui.retranslateUi(this);
}

void EditStartEndcodeDlg::accept()
{
    SaveSettingValue();
    QDialog::accept();
}

void EditStartEndcodeDlg::UpdateData()
{
    SaveSettingValue();
}

void EditStartEndcodeDlg::LoadSettingValue()
{
    ui.textEdit_startGcode->setPlainText(QString::fromStdString(m_MachineProfile->startCode));
    ui.textEdit_endGcode->setPlainText(QString::fromStdString(m_MachineProfile->endCode));
    m_shownStart = ui.textEdit_startGcode->toPlainText();
    m_shownEnd = ui.textEdit_endGcode->toPlainText();
}

namespace {
// The editor shows "\r\n" and a lone "\r" as line breaks and gives back no-break
// spaces as spaces: a text that still reads as it was shown keeps its bytes.
void storeIfEdited(const QTextEdit* edit, QString& shown, std::string& code)
{
    const QString text = edit->toPlainText();
    if (text == shown)
        return;
    code = text.toStdString();
    shown = text;
}
} // namespace

void EditStartEndcodeDlg::SaveSettingValue()
{
    storeIfEdited(ui.textEdit_startGcode, m_shownStart, m_MachineProfile->startCode);
    storeIfEdited(ui.textEdit_endGcode, m_shownEnd, m_MachineProfile->endCode);
}
