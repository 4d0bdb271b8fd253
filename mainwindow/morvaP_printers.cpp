// Printer selection in the window: the default printer at start, the printer
// chosen in the list, its filament display, the printer dialogs and the
// printer's own page.
#include "mainwindow/morvaP.h"
#include "mainwindow/morvaP_messages.h"

#include "dialogs/MessagePresenter.h"
#include "dialogs/TextFitting.h"
#include "dialogs/webControl.h"
#include "mainwindow/PrinterModelSwitch.h"
#include "mainwindow/PrinterSelection.h"
#include "printers/AddIPAddress.h"
#include "printers/AddMyPrinter.h"
#include "printers/DiscoveryNetwork.h"
#include "printers/FilamentQuery.h"
#include "printers/MyPrinters.h"
#include "printers/PrinterData.h"
#include "printers/PrinterInfo.h"
#include "printers/PrinterListFile.h"
#include "printers/PrinterQuestion.h"
#include "printers/PrinterPage.h"
#include "printers/SNMPMultiThread.h"
#include "printers/SearchWorker.h"
#include "printers/control.h"
#include "settings_dialogs/ProfileSettingMachineDlg.h"
#include "viewer/Viewer.h"

#include <algorithm>
#include <QDesktopServices>
#include <QLabel>

namespace {
using namespace morvaP_messages;

const char* const kMsgNotNetwork = QT_TRANSLATE_NOOP("morvaP", "MainMsgH");
// The page command tries the printer's port this long; its question ends soon after.
const int pageCheckConnectMs = 1000;
// Must stay above pageCheckConnectMs: the connect may use up 1000 of these 3000 ms, and a shorter
// deadline would end the question before its own try is over.
const int pageCheckDeadlineMs = 3000;

// The printer settings dialog as the printer code sees it.
class MachineDialogSwitch : public PrinterModelSwitch {
public:
    // The dialog may be null. The model then reads as empty and both changing and saving report
    // false, so callers need no check of their own.
    explicit MachineDialogSwitch(ProfileSettingMachineDlg* dialog) : dialog(dialog) {}
    QString getModel() const override { return dialog ? dialog->getModel() : QString(); }
    bool changeModel(const QString& model) override { return dialog && dialog->changeModel(model); }
    bool SaveSettingValue() override { return dialog && dialog->SaveSettingValue(); }

private:
    ProfileSettingMachineDlg* dialog;
};

} // namespace

// Records that are already set are kept and used as they are. One made here is also remembered in
// its m_own pointer, which is how stopPrinters() knows what it may delete.
void morvaP::startPrinters()
{
    if (!m_printerData)
        m_printerData = m_ownPrinterData = new PrinterData;
    if (!m_printerInfo)
        m_printerInfo = m_ownPrinterInfo = new PrinterInfo;
    // Comes last because selectPrinter() refuses to work until both records exist.
    getDefaultPrinter();
}

// The order matters: first whatever may still answer, then the search workers, then the records
// they would write to. A second call finds only null pointers and does nothing more to the
// records.
void morvaP::stopPrinters()
{
    // Joined first: their answers would land in the records below.
    m_printerQuery.reset();
    m_pageCheck.reset();
    // Search workers outliving their dialog must not outlive the program's objects.
    discovery::stopAndJoinSearchWorkers(3000);
    // Only a record made by startPrinters() is let go; one set from elsewhere stays in place. The
    // comparison has to come before the delete, while the own pointer still identifies the record.
    if (m_printerInfo == m_ownPrinterInfo)
        m_printerInfo = nullptr;
    if (m_printerData == m_ownPrinterData)
        m_printerData = nullptr;
    delete m_ownPrinterInfo;
    m_ownPrinterInfo = nullptr;
    delete m_ownPrinterData;
    m_ownPrinterData = nullptr;
}

// A switch given through setPrinterModelSwitch() wins. Otherwise the one around the settings
// dialog is built on first use and kept, holding the dialog pointer as it was at that moment.
PrinterModelSwitch* morvaP::printerModelSwitch()
{
    if (m_printerModelSwitch)
        return m_printerModelSwitch;
    if (!m_machineDialogSwitch)
        m_machineDialogSwitch = std::make_unique<MachineDialogSwitch>(m_profileSettingMachineDlg);
    return m_machineDialogSwitch.get();
}

void morvaP::setPrinterModelSwitch(PrinterModelSwitch* modelSwitch)
{
    // Held as a bare pointer, so the switch must outlive its use here. Null brings back the one
    // around the settings dialog.
    m_printerModelSwitch = modelSwitch;
}

void morvaP::getDefaultPrinter()
{
    PrinterListRecord chosen;
    // With no default in the list nothing is selected, and the records and the panel stay as they
    // are.
    if (!printerlist::findDefault(printerlist::readRecords(printerlist::filePath()), &chosen))
        return;
    getPrinterInfo(chosen.connectionType, chosen.address, chosen.name, chosen.model);
}

void morvaP::getPrinterInfo(QString connectionType, QString ip, QString printerName, QString model)
{
    if (!selectPrinter(connectionType, ip, printerName, model))
        return;
    askSelectedPrinter();
}

void morvaP::askSelectedPrinter()
{
    // A silent printer would hold the window for all its time-outs: it is asked
    // on the side while the panel shows the placeholder, and past the
    // question's deadline nothing changes it.
    m_printerInfo->filaments = {PrinterInfo::placeholder()};
    showPrinterFilament();
    // The answer carries the number of the selection it was asked for. If printer 4 is asked and
    // another is then selected, the counter stands at 5 and the late answer for 4 is dropped
    // instead of showing under the wrong name.
    const quint64 selection = m_printerSelection;
    const int deadlineMs = FilamentQuery::deadlineMs(*m_printerData, SNMPMultiThread::settings());
    m_printerQuery = std::make_unique<FilamentQuery>(
        *m_printerData, deadlineMs, this, [this, selection](const QList<FilamentInfo>& filaments) {
            if (selection != m_printerSelection || !m_printerInfo)
                return;
            m_printerInfo->filaments = filaments;
            showPrinterFilament();
        });
}

// The questions are told to stop but not destroyed, so printerQuestionPending() can still tell
// whether they have finished.
void morvaP::stopPrinterQuestions()
{
    if (m_printerQuery)
        m_printerQuery->stop();
    if (m_pageCheck)
        m_pageCheck->stop();
}

bool morvaP::printerQuestionPending() const
{
    return (m_printerQuery && !m_printerQuery->finished()) || (m_pageCheck && !m_pageCheck->finished());
}

bool morvaP::selectPrinter(const QString& connectionType, const QString& ip, const QString& printerName,
                           const QString& model)
{
    if (!m_printerData || !m_printerInfo)
        return false;
    // Counted up before anything else changes, so an answer already on its way to the window no
    // longer matches.
    ++m_printerSelection;
    if (m_printerQuery)
        m_printerQuery->stop();
    m_printerData->connectionType = connectionType;
    m_printerData->printerName = printerName;
    m_printerData->ip = ip;
    m_printerData->model = model;

    PrinterModelSwitch* modelSwitch = printerModelSwitch();
    // An empty model leaves the printer settings alone, and the model already set is not loaded
    // again, which also spares a new slice.
    if (!model.isEmpty() && model != modelSwitch->getModel()) {
        modelSwitch->changeModel(model);
        // The layers on view were sliced for the former model, so they are made again; in the
        // other modes nothing is sliced here.
        if (isLayerViewerMode())
            Slice();
    }
    // A printer's name is its own text, never markup.
    ui.printerName->setPlainText(printerName);
    return true;
}

void morvaP::showPrinterFilament()
{
    // The material is the printer's own text too.
    ui.filaInfo->setTextFormat(Qt::PlainText);
    // Taken by reference: the replacement text for an empty material is written into the record
    // itself, not just into the label.
    for (FilamentInfo& filament : m_printerInfo->filaments) {
        setFilaRemains(filament.filaColor, printerselection::filamentLevel(filament.filaLength, filament.filaUsed));
        if (filament.filaMaterial.isEmpty())
            filament.filaMaterial = QStringLiteral("No Info.");
        ui.filaInfo->setText(filament.filaMaterial);
    }
    const QColor color = printerselection::filamentColor(m_printerInfo->getFilament(0).filaColor);
    ui.viewer->setColorDefaultRGB(color.red(), color.green(), color.blue());
    ui.viewer->update();
}

// The level a counts swatches from the left of the list: 3 colours fila0 to fila2 and greys the
// other seven. Zero or less greys all ten, and ten or more colours them all.
void morvaP::setFilaRemains(QString rgb, int a)
{
    // Only a colour passing the rule reaches a style sheet.
    const QColor color = printerselection::filamentColor(rgb);
    const QString fill = QStringLiteral("background-color: rgb(%1,%2,%3); ")
                             .arg(color.red())
                             .arg(color.green())
                             .arg(color.blue());
    int i = 0;
    for (QLabel* swatch : {ui.fila0, ui.fila1, ui.fila2, ui.fila3, ui.fila4, ui.fila5, ui.fila6, ui.fila7, ui.fila8,
                           ui.fila9}) {
        swatch->setStyleSheet(i < a ? fill : QStringLiteral("background-color: rgb(208, 208, 208);"));
        ++i;
    }
}

// The dialog deletes itself when closed, so the returned pointer is for immediate use, as in
// addMyPrinterComp(), and must not be stored.
MyPrinters* morvaP::showMyPrinters()
{
    auto* dialog = new MyPrinters(this, m_modelMatchList);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &MyPrinters::sigSelectPrinter, this, &morvaP::getPrinterInfo);
    dialog->currentPrinterAddress = m_printerData ? m_printerData->ip : QString();
    dialog->showMyPrinters();
    return dialog;
}

void morvaP::showAddPrinterDialog(const QString& connectionType)
{
    // Both ways out of the dialog are passed as methods of the window: one takes the printer to be
    // added, the other leads on to the search by address.
    AddMyPrinter::open(this, m_modelMatchList, connectionType, &morvaP::addMyPrinterComp, &morvaP::showFindIPPrinter);
}

void morvaP::showAddNetPrinter()
{
    showAddPrinterDialog(QStringLiteral("Network"));
}

void morvaP::showAddUSBPrinter()
{
    showAddPrinterDialog(QStringLiteral("USB"));
}

void morvaP::showFindIPPrinter()
{
    auto* dialog = new AddIPAddress(this, m_modelMatchList);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->initForm();
    connect(dialog, &AddIPAddress::sigAddMyPrinter, this, &morvaP::addMyPrinterComp);
}

void morvaP::addMyPrinterComp(QString connectionType, QString printerName, QString ip, QString model)
{
    // The new printer is added through a My Printers window opened for it. This method does not
    // select it; a choice made there arrives through sigSelectPrinter.
    showMyPrinters()->addCompWithCheck(connectionType, printerName, ip, model, QStringLiteral("N"));
}

// The checks run from the quickest to the slowest: address, connection type, network, page address
// and last the port. The first that fails shows its message and ends the command.
void morvaP::viewBrowser()
{
    const QString address = m_printerData ? m_printerData->ip : QString();
    if (address.isEmpty()) {
        showMessage(this, "morvaP", kMsgNoPrinter);
        showMyPrinters();
        return;
    }
    if (m_printerData->connectionType != QLatin1String("Network")) {
        showMessage(this, "morvaP", kMsgNotNetwork);
        return;
    }
    const control net(nullptr, m_interfaceSource ? m_interfaceSource : discovery::networkInterfaceSource());
    if (!net.checkNetwork()) {
        showMessage(this, "morvaP", kMsgNoNetwork);
        return;
    }
    const QString shownName = textfitting::wholeText(ui.printerName).section(QLatin1Char('\n'), 0, 0);
    const QUrl page = discovery::printerPageUrl(address);
    // Everything is captured by value because this may run after viewBrowser() has returned. The
    // message then names the printer that was asked, even if another has been selected meanwhile.
    const auto answer = [this, page, shownName, address](bool reached) {
        // An address that is no printer address is as unreachable as a silent printer.
        if (reached)
            webControl::openPage(this, page);
        else
            showMessage(this, "morvaP", kMsgUnreachable, MsgAlert, BtnOk, {shownName, address});
    };
    // Answered at once, with no question started, since there is no port worth trying.
    if (!page.isValid()) {
        answer(false);
        return;
    }
    // The port is tried beside the window; a newer command voids the older answer.
    m_pageCheck = std::make_unique<PrinterQuestion>(
        pageCheckDeadlineMs, this, [address, answer](const std::atomic<bool>& waitEnd) -> std::function<void()> {
            // The flag lets a stopped question cut the wait short. The result is handed back as a
            // function, so the page or the message is opened by whoever receives the answer and
            // not within the port check.
            const bool reached = control(&waitEnd).checkConnection(address, pageCheckConnectMs);
            return [answer, reached] { answer(reached); };
        });
}
