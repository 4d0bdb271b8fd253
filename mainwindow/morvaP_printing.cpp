// The start of a print.
#include "mainwindow/morvaP.h"
#include "mainwindow/morvaP_messages.h"

#include "dialogs/InsertedText.h"
#include "dialogs/MessagePresenter.h"
#include "dialogs/TextFitting.h"
#include "dialogs/commonDialog.h"
#include "job/GCodeFile.h"
#include "mainwindow/InputBlocker.h"
#include "printers/PrintStartCheck.h"
#include "printers/SNMPMultiThread.h"
#include "printers/PrinterData.h"
#include "printers/control.h"
#include "printers/printConfirm.h"
#include "printers/printControl.h"
#include "settings_dialogs/ProfileSettingMachineDlg.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace {
using namespace morvaP_messages;

const char* const kMsgNothing = QT_TRANSLATE_NOOP("morvaP", "MainMsgQ");
const char* const kMsgGcodeModel = QT_TRANSLATE_NOOP("morvaP", "MainMsg_DifferentModel_Gcode");
const char* const kMsgBusy = QT_TRANSLATE_NOOP("morvaP", "MainMsgX");
const char* const kMsgNotReady = QT_TRANSLATE_NOOP("morvaP", "MainMsgL");
const char* const kMsgMaterial = QT_TRANSLATE_NOOP("morvaP", "MainMsgK");
const char* const kMsgOtherModel = QT_TRANSLATE_NOOP("morvaP", "MainMsg_DiffrentModel");
const char* const kMsgNoUsbPrinter = QT_TRANSLATE_NOOP("morvaP", "MainMsgS");
const char* const kMsgCheckHeader = QT_TRANSLATE_NOOP("morvaP", "MainMsgP");
const char* const kMsgNoMaterial = QT_TRANSLATE_NOOP("morvaP", "MainMsgY");

// A file made for the first model may go to the second.
bool gcodeModelAccepted(const QString& fileModel, const QString& settingsModel)
{
    if (fileModel == QLatin1String("NONE") || fileModel == settingsModel)
        return true;
    return (fileModel == QLatin1String("KV520") && settingsModel == QLatin1String("KV410"))
        || (fileModel == QLatin1String("KV521") && settingsModel == QLatin1String("KV522"));
}

// Ready is "3"; "1" and everything else say why not.
const char* refusalForState(const QString& state)
{
    if (state == QLatin1String("3"))
        return nullptr;
    return state == QLatin1String("1") ? kMsgBusy : kMsgNotReady;
}

} // namespace

void morvaP::startPrint()
{
    closeToolDialog();
    // One job at a time: the window answers only the job it started.
    if (m_printControl)
        return;
    QStringList checkList{translateMessage(QStringLiteral("morvaP"), QLatin1String(kMsgCheckHeader))};
    // A job whose material is unknown compares as "NA".
    QString jobMaterial =
        materialName(m_gcodeMode ? m_gcodeMaterial : m_settings.sliceProfile().filament_material.value);
    if (jobMaterial.isEmpty())
        jobMaterial = QStringLiteral("NA");

    if (m_currentFilePath.isEmpty()) {
        showMessage(this, "morvaP", kMsgNothing);
        return;
    }
    if (m_gcodeMode) {
        if (ui.viewer->layerPaths().layerCount() == 0) {
            showMessage(this, "morvaP", kMsgNothing);
            return;
        }
        const QString settingsModel = m_profileSettingMachineDlg ? m_profileSettingMachineDlg->getModel() : m_model;
        if (!gcodeModelAccepted(m_gcodePrinterModel, settingsModel)) {
            showMessage(this, "morvaP", kMsgGcodeModel, MsgAlert, BtnOk, {settingsModel});
            return;
        }
    } else if (m_dataStorage.volumes.empty()) {
        showMessage(this, "morvaP", kMsgNothing);
        return;
    }
    if (!modelsInsideBed())
        return;

    const PrinterData printer = m_printerData ? *m_printerData : PrinterData();
    const bool network = printer.connectionType == QLatin1String("Network");
    if (!network && printer.connectionType != QLatin1String("USB")) {
        showMessage(this, "morvaP", kMsgNoPrinter);
        showMyPrinters();
        return;
    }
    if (network && !control(nullptr, m_interfaceSource).checkNetwork()) {
        showMessage(this, "morvaP", kMsgNoNetwork);
        return;
    }
    PrintStartCheck::Answers printerAnswers;
    if (!askPrinterBeforePrint(printer, &printerAnswers))
        return;
    // The printer's name as the window shows it, in the message of a printer out of reach.
    const QString shownName = textfitting::wholeText(ui.printerName).section(QLatin1Char('\n'), 0, 0);
    // A question left unanswered is told as a printer out of reach, never as
    // a state, material or model it did not report.
    const auto unreachable = [&] {
        if (network) {
            showMessage(this, "morvaP", kMsgUnreachable, MsgAlert, BtnOk, {shownName, printer.ip});
        } else {
            showMessage(this, "morvaP", kMsgNoUsbPrinter);
        }
    };
    if (!printerAnswers.reached || !printerAnswers.state) {
        unreachable();
        return;
    }
    if (const char* refusal = refusalForState(*printerAnswers.state)) {
        showMessage(this, "morvaP", refusal);
        return;
    }
    if (!printerAnswers.filamentRemains || !printerAnswers.material || (network && !printerAnswers.model)) {
        unreachable();
        return;
    }
    m_filamentRemains = *printerAnswers.filamentRemains;
    const QString printerMaterial = *printerAnswers.material;
    const QString printerModel = network ? *printerAnswers.model : printer.model;
    const bool fixedSizeQuestion = network;

    if (m_gcodeMode && jobMaterial == QLatin1String("NA")) {
        checkList << fillMessageArgs(translateMessage(QStringLiteral("morvaP"), QLatin1String(kMsgNoMaterial)),
                                     isolatedTexts({printerMaterial}));
    } else if (printerMaterial != jobMaterial) {
        showMessage(this, "morvaP", kMsgMaterial);
        return;
    }
    if (!printerModel.isEmpty() && printerModel != m_model) {
        MessageRequest question;
        question.context = QStringLiteral("morvaP");
        question.id = QLatin1String(kMsgOtherModel);
        question.type = MsgQuestion;
        question.buttons = BtnYes | BtnNo;
        if (fixedSizeQuestion)
            question.fixedSize = QSize(400, 160);
        if (!messagePresenter().present(this, question).yes)
            return;
        if (m_profileSettingMachineDlg) {
            m_profileSettingMachineDlg->changeModel(printerModel);
            m_profileSettingMachineDlg->SaveSettingValue();
        }
    }

    {
        printConfirm confirm(this);
        confirm.setWebPage(printer.ip);
        confirm.setContents(checkList, printer.connectionType);
        confirm.exec();
        if (!confirm.getYesFlag())
            return;
    }

    auto* progress = new commonDialog(this);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    auto* job = new printControl;
    m_printControl = job;
    job->m_mainWindow = this;
    connect(job, &printControl::sendDialogContents, progress, &commonDialog::setDialogContents);
    connect(job, &printControl::sendProgressValue, progress, &commonDialog::setProgressValue);
    connect(job, &printControl::sendSliceSignal, this, &morvaP::SliceForPrint);
    connect(job, &printControl::sendLayerViewerMode, this, &morvaP::setLayerViewerMode);
    connect(job, &printControl::sendDialogExec, this, &morvaP::setDialogExec);
    connect(job, &printControl::sendClose, progress, &QWidget::close);
    connect(progress, &commonDialog::clickCancelSig, job, &printControl::threadCancel);
    connect(job, &QThread::finished, job, &QObject::deleteLater);
    // Qt drops a close request to the window under the job's modal dialog:
    // the blocker lets it through while the job lives, so Quit is asked at once.
    auto* closeThrough = new InputBlocker(this);
    connect(job, &QObject::destroyed, closeThrough, [closeThrough] { delete closeThrough; });
    // Print stays off while the job lives, so no second job starts beside it.
    connect(job, &QObject::destroyed, this, &morvaP::updateCommandStates);
    updateCommandStates();

    job->m_connectionType = printer.connectionType;
    job->m_printerAddress = printer.ip;
    job->m_printerName = shownName;
    job->m_gcodeFilePath = m_currentFilePath;
    job->m_filePath = m_tempGcodeFile;
    // The job slices first unless the layer view shows the job as it stands.
    job->m_layerViewFlag = isLayerViewerMode() && !jobIsStale();
    job->m_filaRemains = m_filamentRemains;
    job->m_filamentNeeded = m_filamentNeeded;
    job->m_gcodeModeFlag = m_gcodeMode;
    job->setInterfaceSource(m_interfaceSource);
    job->start(QThread::InheritPriority);
}

bool morvaP::askPrinterBeforePrint(const PrinterData& printer, PrintStartCheck::Answers* answers)
{
    // The checks run beside the window, which keeps painting. A printer that
    // answers at once is never seen waiting; one that does not gets the
    // preparing notice with its spinner and Cancel.
    QEventLoop waiting;
    QPointer<commonDialog> preparing;
    // Set where the answer is delivered, on this thread: the worker's own
    // "finished" may still read false after its answer has already run here,
    // and a notice put up then would wait for an answer that has come.
    bool delivered = false;
    QObject relay; // the answer's receiver: what it has not delivered dies with it
    PrintStartCheck check(printer, m_modelMatchList, m_interfaceSource,
                          PrintStartCheck::deadlineMs(printer, SNMPMultiThread::settings()), &relay, [&] {
        delivered = true;
        waiting.quit();
        if (preparing)
            preparing->done(QDialog::Accepted);
    });
    QTimer::singleShot(printCheckQuietMs, &waiting, &QEventLoop::quit);
    // No input meanwhile: the window must not change under the checks.
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    if (!delivered) {
        commonDialog dialog(this);
        preparing = &dialog;
        dialog.setDialogContents(translateMessage(QStringLiteral("printControl"), QStringLiteral("PrintMsgA")),
                                 MsgPlain, false, true, false, false, true);
        // Answered while the notice was being put up, or by closing it.
        const bool answered = delivered || dialog.exec() == QDialog::Accepted;
        preparing = nullptr;
        if (!answered) {
            // Cancel, or the notice closed by its frame: the command ends here.
            check.stop();
            return false;
        }
    }
    *answers = check.answers();
    return true;
}

void morvaP::setDialogExec(QString p_message, int p_type, bool p_OkVisible, bool p_cancelVisible, bool p_yesVisible,
                           bool p_noVisible, bool p_delay)
{
    MessageRequest request;
    request.context = QStringLiteral("printControl");
    request.text = p_message;
    request.type = p_type;
    request.buttons = (p_OkVisible ? BtnOk : 0) | (p_cancelVisible ? BtnCancel : 0) | (p_yesVisible ? BtnYes : 0)
                      | (p_noVisible ? BtnNo : 0);
    Q_UNUSED(p_delay);
    const MessageAnswer answer = messagePresenter().present(this, request);
    // The job may have been abandoned while the question was open.
    if (m_printControl)
        m_printControl->publishAnswer(answer.yes);
}

void morvaP::endPrintJob()
{
    if (!m_printControl)
        return;
    printControl* job = m_printControl;
    job->disconnect(this);
    job->abandon();
    job->wait();
    delete job;
}
