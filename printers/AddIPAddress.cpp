#include "printers/AddIPAddress.h"

#include "dialogs/DialogFrame.h"
#include "dialogs/MessagePresenter.h"
#include "printers/DiscoveryNetwork.h"
#include "printers/PrinterRules.h"
#include "printers/control.h"
#include "ui_AddIPAddress.h"

#include <cstdio>

AddIPAddress::AddIPAddress(QWidget* parent, std::shared_ptr<ModelMatchList> list)
    : QDialog(parent), ui(std::make_unique<Ui_AddIPAddress>()), modelMatchList(std::move(list))
{
    ui->setupUi(this);
    connect(ui->buttonAdd, &QPushButton::clicked, this, &AddIPAddress::clickAdd);
    setModal(true);
    DialogFrame::install(this, DialogFrameOptions::dialogFrame());
    setWindowTitle(tr("Find printer by IP address"));
    setWindowIcon(QIcon());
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

bool AddIPAddress::checkIPAddress()
{
    control net(nullptr, discovery::networkInterfaceSource());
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

    if (!net.checkConnection(address, 1000)) {
        showMessage(this, "AddIPAddress", QT_TR_NOOP("AddIPAddressMsgC"));
        std::printf("targetIP1: \n");
        return false;
    }
    if (!net.checkTarvenMachine(address)) {
        showMessage(this, "AddIPAddress", QT_TR_NOOP("AddIPAddressMsgD"));
        return false;
    }
    printerIP = address;
    printerModel = net.getModel(address, modelMatchList.get());
    if (printerModel != QLatin1String("No Model")) {
        userPrinterName = net.getUserPrinterName(address);
        return true;
    }
    if (askQuestion(this, "AddIPAddress", QT_TR_NOOP("NoPrinterModelMsg")))
        discovery::openDownloadPage();
    return false;
}

void AddIPAddress::clickAdd()
{
    if (checkIPAddress())
        showMyPrinters();
    else
        ui->ip0->setFocus();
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
