#pragma once
// "Find printer by IP address": the user types a network printer's address;
// the dialog checks the network, the octets, the print port and the printer's
// identity, then reports the printer.
#include <QDialog>
#include <QString>

#include <memory>

class ModelMatchList;
class Ui_AddIPAddress;

class AddIPAddress : public QDialog {
    Q_OBJECT
public:
    AddIPAddress(QWidget* parent, std::shared_ptr<ModelMatchList> list);
    ~AddIPAddress() override;

signals:
    void sigAddMyPrinter(QString connectionType, QString printerName, QString IP, QString model);
    void sigShowMyPrt();

public slots:
    void initForm();
    bool checkIPAddress();
    void clickAdd();
    void showMyPrinters();
    void reUI();

private:
    std::unique_ptr<Ui_AddIPAddress> ui;
    QString userPrinterName;
    QString printerIP;
    QString printerModel;
    // Shared with the search workers, which may outlive the dialog and the window.
    std::shared_ptr<ModelMatchList> modelMatchList;
};
