/*
 * Runs a printer search in worker threads and turns the row the user picks into a signal for the
 * owner. showAddMyPrinter stores the connection type and starts findMyPrinters, whose workers
 * report back through addComp for finds and workerEnded for ends. The add, cancel, escape,
 * by-address and close paths go through threadStop, which raises flags but waits for no worker.
 * connectionType must be set before a search or a stop, since both branch on it.
 */
#include "printers/AddMyPrinter.h"

#include "dialogs/DialogFrame.h"
#include "dialogs/MessagePresenter.h"
#include "dialogs/ProgressIndicator.h"
#include "printers/DiscoveryNetwork.h"
#include "printers/SearchPlan.h"
#include "printers/control.h"
#include "printers/findUSBThread.h"
#include "printers/searchIPThread.h"
#include "ui_AddMyPrinter.h"

#include <QCloseEvent>

AddMyPrinter::AddMyPrinter(QWidget* parent, std::shared_ptr<ModelMatchList> list)
    : QDialog(parent), ui(std::make_unique<Ui_AddMyPrinter>()), parentWindow(parent), modelMatchList(std::move(list))
{
    ui->setupUi(this);
    ui->buttonAdd->setAttribute(Qt::WA_MacShowFocusRect, false);
    ui->buttonCancel->setAttribute(Qt::WA_MacShowFocusRect, false);
    connect(ui->openAddIPAddress, &labelControl::labelClicked, this, &AddMyPrinter::showAddIPAddress);
    connect(ui->machines, &QTreeWidget::itemDoubleClicked, this, &AddMyPrinter::click_action);
    connect(ui->buttonAdd, &QPushButton::clicked, this, &AddMyPrinter::clickAdd);
    connect(ui->buttonCancel, &QPushButton::clicked, this, &AddMyPrinter::clickCancel);

    indicator = new ProgressIndicator(ui->delay);
    indicator->setAnimationDelay(100);
    ui->delay->layout()->addWidget(indicator);

    // Escape takes the clickClose route, so it stops the search as the cancel button does.
    DialogFrame::install(this, DialogFrameOptions::dialogFrame(DialogFrameOptions::Keys::EscapeCloses,
                                                               [this] { clickClose(); }));
    setWindowTitle(tr("Add My Printer"));
    setWindowIcon(QIcon());
    ui->machines->setColumnWidth(nameColumn, 140);
    ui->machines->setColumnWidth(modelColumn, 100);
    ui->machines->setColumnWidth(addressColumn, 110);
}

AddMyPrinter::~AddMyPrinter()
{
    // Workers still probing end after their current address and free themselves.
    for (const QPointer<searchIPThread>& thread : searchThreads)
        if (thread)
            thread->m_stopFlag = true;
}

void AddMyPrinter::showAddMyPrinter(const QString& type)
{
    connectionType = type;
    findMyPrinters();
}

void AddMyPrinter::showAddNetPrinter()
{
    showAddMyPrinter(QStringLiteral("Network"));
}

void AddMyPrinter::showAddUSBPrinter()
{
    showAddMyPrinter(QStringLiteral("USB"));
}

void AddMyPrinter::findMyPrinters()
{
    ui->machines->clear();
    searchThreads.clear();
    workersStarted = 0;
    workersEnded = 0;
    indicator->startAnimation();

    if (connectionType == QLatin1String("Network")) {
        control net(nullptr, discovery::networkInterfaceSource());
        if (!net.checkNetwork()) {
            // On a first search the dialog has not reached show() yet, so the message goes over
            // the parent window; the return leaves no worker started.
            indicator->stopAnimation();
            showMessage(parentWindow, "AddMyPrinter", QT_TR_NOOP("AddMyPrinterMsgB"));
            hide();
            return;
        }
        localAddress = net.getLocalIP();
        for (int i = 0; i < 8; ++i) {
            auto* thread = new searchIPThread(i, modelMatchList);
            connect(thread, &searchIPThread::stopProgress, this, &AddMyPrinter::workerEnded);
            searchThreads.append(thread);
            // The address, the plan for index i and the lowered stop flag are set before start,
            // because the worker may read them from its own thread as soon as it runs.
            thread->m_localAddress = localAddress;
            thread->setPlan(discovery::planFor(localAddress, i));
            connect(thread, &searchIPThread::gotMachine, this, &AddMyPrinter::addComp);
            thread->m_stopFlag = false;
            connect(thread, &QThread::finished, thread, &QObject::deleteLater);
            ++workersStarted;
            thread->start(QThread::InheritPriority);
        }
    } else {
        // The third column is headed Serial for USB, and sigAddMyPrinter later passes its text on
        // as the IP argument.
        ui->machines->setHeaderLabels({tr("Printer Name"), tr("Model"), tr("Serial")});
        auto* thread = new findUSBThread(modelMatchList);
        connect(thread, &findUSBThread::stopProgress, this, &AddMyPrinter::workerEnded);
        connect(thread, &findUSBThread::gotMachine, this, &AddMyPrinter::addComp);
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        ++workersStarted;
        thread->start(QThread::InheritPriority);
    }
    show();
}

void AddMyPrinter::addComp(QString name, QString address, QString model)
{
    auto* item = new QTreeWidgetItem;
    item->setText(nameColumn, name);
    item->setText(addressColumn, address);
    item->setText(modelColumn, model);
    ui->machines->addTopLevelItem(item);
    ui->machines->repaint();
}

void AddMyPrinter::click_action(QTreeWidgetItem*, int)
{
    clickAdd();
}

void AddMyPrinter::clickAdd()
{
    if (ui->machines->selectedItems().isEmpty()) {
        showMessage(this, "AddMyPrinter", QT_TR_NOOP("AddMyPrinterMsgA"));
        return;
    }
    // The search is stopped even if showMyPrinters then turns the row down: after a "No Model"
    // pick the dialog stays open with the rows it has.
    threadStop();
    showMyPrinters();
}

void AddMyPrinter::showMyPrinters()
{
    QTreeWidgetItem* item = ui->machines->currentItem();
    if (!item)
        return;
    const QString model = item->text(modelColumn);
    if (model == QLatin1String("No Model")) {
        if (askQuestion(this, "AddMyPrinter", QT_TR_NOOP("NoPrinterModelMsg")))
            discovery::openDownloadPage(this);
        return;
    }
    emit sigAddMyPrinter(connectionType, item->text(nameColumn), item->text(addressColumn), model);
    close();
}

void AddMyPrinter::clickCancel()
{
    threadStop();
    close();
}

void AddMyPrinter::clickClose()
{
    threadStop();
    close();
}

void AddMyPrinter::showAddIPAddress()
{
    threadStop();
    // With WA_DeleteOnClose set, close leaves the deletion to the event loop, so the signal after
    // it still has a living sender.
    close();
    emit sigShowAddIP();
}

void AddMyPrinter::threadStop()
{
    if (connectionType == QLatin1String("Network")) {
        for (const QPointer<searchIPThread>& thread : searchThreads)
            if (thread)
                thread->m_stopFlag = true;
    }
    // A USB search has no flag to raise and its animation ends at once; a network search keeps it
    // until the workers have reported their ends.
    stopAni();
}

bool AddMyPrinter::threadIsRunning() const
{
    // After three of eight reports 3 < 8 holds and the indicator keeps turning; the eighth gives 8
    // < 8, which is false. A USB search counts as not running here, since its worker is not in
    // searchThreads.
    return connectionType == QLatin1String("Network") && workersEnded < searchThreads.size();
}

void AddMyPrinter::stopAni()
{
    if (!threadIsRunning())
        indicator->stopAnimation();
}

void AddMyPrinter::workerEnded()
{
    ++workersEnded;
    // USB starts one worker, so its first report gives 1 >= 1 and ends the animation.
    if (workersEnded >= workersStarted)
        indicator->stopAnimation();
    else
        stopAni();
}

void AddMyPrinter::reUI()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("Add My Printer"));
}

void AddMyPrinter::closeEvent(QCloseEvent* event)
{
    // Covers closing by the window's own button. After clickCancel this is a second threadStop,
    // which raises the same flags again and changes nothing.
    threadStop();
    QDialog::closeEvent(event);
}
