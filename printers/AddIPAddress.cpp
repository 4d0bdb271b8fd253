#include "printers/AddIPAddress.h"

#include "dialogs/DialogFrame.h"
#include "dialogs/MessagePresenter.h"
#include "printers/DiscoveryNetwork.h"
#include "printers/PrinterQuestion.h"
#include "printers/PrinterRules.h"
#include "printers/SNMPMultiThread.h"
#include "printers/control.h"
#include "ui_AddIPAddress.h"

#include <QCloseEvent>
#include <cstdio>
#include <optional>

namespace {
const int connectMs = 1000;
} // namespace

AddIPAddress::AddIPAddress(QWidget* parent, std::shared_ptr<ModelMatchList> list)
    : QDialog(parent), ui(std::make_unique<Ui_AddIPAddress>()), modelMatchList(std::move(list))
{
    ui->setupUi(this);
    connect(ui->buttonAdd, &QPushButton::clicked, this, &AddIPAddress::clickAdd);
    setModal(true);
    DialogFrame::install(this, DialogFrameOptions::dialogFrame());
    setWindowTitle(tr("Find printer by IP address"));
    setWindowIcon(QIcon());
    ui->busy->setAnimationDelay(100);
}

AddIPAddress::~AddIPAddress() = default;

void AddIPAddress::initForm()
{
    ui->ip0->clear();
    ui->ip1->clear();
    ui->ip2->clear();
    ui->ip3->clear();
    show();
    ui->ip0->setFocus();
}

struct AddIPAddress::Answers {
    bool reached = false;
    // Each has a value only when the printer answered in time.
    std::optional<bool> family;
    std::optional<QString> model;
    std::optional<QString> name;
};

int AddIPAddress::questionDeadlineMs()
{
    // The port, then up to five GETs one after another (identity and category,
    // model, name and its fallback), and a second to spare.
    return connectMs + 5 * SNMPMultiThread::settings().giveUpMs() + 1000;
}

bool AddIPAddress::startAskingPrinter()
{
    if (question)
        return true;
    const control net(nullptr, discovery::networkInterfaceSource());
    if (!net.checkNetwork()) {
        showMessage(this, "AddIPAddress", QT_TR_NOOP("AddIPAddressMsgE"));
        hide();
        return false;
    }

    QStringList octets;
    for (const QLineEdit* field : {ui->ip0, ui->ip1, ui->ip2, ui->ip3}) {
        const QString text = field->text();
        if (text.isEmpty()) {
            showMessage(this, "AddIPAddress", QT_TR_NOOP("AddIPAddressMsgA"));
            return false;
        }
        // Text that is no number reads as 0, as users of the old dialog know it.
        bool ok = false;
        int value = text.toInt(&ok, 10);
        if (!ok)
            value = 0;
        if (value < 0 || value > 255) {
            showMessage(this, "AddIPAddress", QT_TR_NOOP("AddIPAddressMsgB"));
            return false;
        }
        octets << QString::number(value);
    }
    const QString address = octets.join(QLatin1Char('.'));
    std::printf("targetIP: %s\n", address.toUtf8().constData());
    std::fflush(stdout);
    // "::1" reads as 0.0.0.0, which reaches this machine, not a printer; a
    // broadcast or multicast address reaches many. No printer is found there.
    if (!printerrules::isSinglePrinterAddress(address)) {
        showMessage(this, "AddIPAddress", QT_TR_NOOP("AddIPAddressMsgC"));
        return false;
    }

    // The printer is asked beside the window: a silent one runs out its
    // time-outs while the dialog paints, spins and takes Cancel.
    for (QLineEdit* field : {ui->ip0, ui->ip1, ui->ip2, ui->ip3})
        field->setReadOnly(true);
    ui->buttonAdd->setEnabled(false);
    ui->busy->startAnimation();
    const std::shared_ptr<ModelMatchList> list = modelMatchList;
    question = std::make_unique<PrinterQuestion>(
        questionDeadlineMs(), this, [this, address, list](const std::atomic<bool>& waitEnd) -> std::function<void()> {
            const control printer(&waitEnd);
            Answers answers;
            answers.reached = printer.checkConnection(address, connectMs);
            if (answers.reached)
                answers.family = printer.askTarvenMachine(address);
            if (answers.family.value_or(false))
                answers.model = printer.askModel(address, list.get());
            if (answers.model && *answers.model != QLatin1String("No Model"))
                answers.name = printer.askUserPrinterName(address);
            return [this, address, answers] { takeAnswers(address, answers); };
        });
    return true;
}

void AddIPAddress::takeAnswers(const QString& address, const Answers& answers)
{
    endQuestion();
    // A printer that did not answer a question is out of reach: its silence
    // never reads as another device or an unknown model.
    if (!answers.reached || !answers.family) {
        showMessage(this, "AddIPAddress", QT_TR_NOOP("AddIPAddressMsgC"));
        if (!answers.reached)
            std::printf("targetIP1: \n");
    } else if (!*answers.family) {
        showMessage(this, "AddIPAddress", QT_TR_NOOP("AddIPAddressMsgD"));
    } else if (!answers.model) {
        showMessage(this, "AddIPAddress", QT_TR_NOOP("AddIPAddressMsgC"));
    } else if (*answers.model == QLatin1String("No Model")) {
        printerIP = address;
        printerModel = *answers.model;
        if (askQuestion(this, "AddIPAddress", QT_TR_NOOP("NoPrinterModelMsg")))
            discovery::openDownloadPage(this);
    } else if (!answers.name) {
        showMessage(this, "AddIPAddress", QT_TR_NOOP("AddIPAddressMsgC"));
    } else {
        printerIP = address;
        printerModel = *answers.model;
        userPrinterName = *answers.name;
        showMyPrinters();
        return;
    }
    ui->ip0->setFocus();
}

void AddIPAddress::endQuestion()
{
    question.reset();
    ui->busy->stopAnimation();
    ui->buttonAdd->setEnabled(true);
    for (QLineEdit* field : {ui->ip0, ui->ip1, ui->ip2, ui->ip3})
        field->setReadOnly(false);
}

void AddIPAddress::clickAdd()
{
    if (question)
        return;
    if (!startAskingPrinter())
        ui->ip0->setFocus();
}

void AddIPAddress::clickCancel()
{
    if (!question) {
        close();
        return;
    }
    endQuestion();
    ui->ip0->setFocus();
}

void AddIPAddress::closeEvent(QCloseEvent* event)
{
    endQuestion();
    QDialog::closeEvent(event);
}

void AddIPAddress::reject()
{
    endQuestion();
    QDialog::reject();
}

void AddIPAddress::showMyPrinters()
{
    emit sigAddMyPrinter(QStringLiteral("Network"), userPrinterName, printerIP, printerModel);
    close();
}

void AddIPAddress::reUI()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("Find printer by IP address"));
}
