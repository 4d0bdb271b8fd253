#pragma once
// "Add My Printer": searches the network (eight workers) or the USB bus (one)
// for the family's printers and lets the user pick one for the printer list.
#include <QDialog>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class ModelMatchList;
class ProgressIndicator;
class QTreeWidgetItem;
class Ui_AddMyPrinter;
class searchIPThread;

class AddMyPrinter : public QDialog {
    Q_OBJECT
public:
    AddMyPrinter(QWidget* parent, std::shared_ptr<ModelMatchList> list);
    ~AddMyPrinter() override;

    // Shows a dialog for the connection type over the owner, gone when closed;
    // the picked printer and the "by address" request go to the owner's slots.
    template <class Owner>
    static AddMyPrinter* open(Owner* owner, std::shared_ptr<ModelMatchList> list, const QString& connectionType,
                              void (Owner::*added)(QString, QString, QString, QString), void (Owner::*byAddress)())
    {
        auto* dialog = new AddMyPrinter(owner, std::move(list));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->showAddMyPrinter(connectionType);
        connect(dialog, &AddMyPrinter::sigAddMyPrinter, owner, added);
        connect(dialog, &AddMyPrinter::sigShowAddIP, owner, byAddress);
        return dialog;
    }

    // The network workers of this search, in start order; freed by themselves
    // when they end, so the list may hold nulls.
    QList<QPointer<searchIPThread>> searchThreads;

signals:
    void sigAddMyPrinter(QString connectionType, QString printerName, QString IP, QString model);
    void sigShowAddIP();
    void labelClicked();
    void sigShowMyPrt();

public slots:
    void showAddMyPrinter(const QString& connectionType);
    void showAddNetPrinter();
    void showAddUSBPrinter();
    void findMyPrinters();
    void addComp(QString name, QString address, QString model);
    void click_action(QTreeWidgetItem* item, int column);
    void clickAdd();
    void showMyPrinters();
    void clickCancel();
    void clickClose();
    void showAddIPAddress();
    void threadStop();
    bool threadIsRunning() const;
    void stopAni();
    void reUI();

private slots:
    void workerEnded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString connectionType;
    std::unique_ptr<Ui_AddMyPrinter> ui;
    QHostAddress localAddress;
    ProgressIndicator* indicator;
    const int nameColumn = 0;
    const int modelColumn = 1;
    const int addressColumn = 2;
    QWidget* parentWindow;
    // Shared with the search workers, which may outlive the dialog and the window.
    std::shared_ptr<ModelMatchList> modelMatchList;
    // End reports against workers started: asking a worker whether it still
    // runs can race with its own last report.
    int workersStarted = 0;
    int workersEnded = 0;
};
