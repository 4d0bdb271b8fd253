#pragma once
// "Find printer by IP address": the user types a network printer's address;
// the dialog checks the network and the octets, then asks the print port and
// the printer's identity, model and name beside the window, with the busy
// spinner and Cancel, and reports the printer.
#include <QDialog>
#include <QString>

#include <memory>

class ModelMatchList;
class PrinterQuestion;
class QCloseEvent;
class Ui_AddIPAddress;

class AddIPAddress : public QDialog {
    Q_OBJECT
public:
    AddIPAddress(QWidget* parent, std::shared_ptr<ModelMatchList> list);
    ~AddIPAddress() override;

    // The printer is being asked.
    bool checking() const { return question != nullptr; }
    // The longest the printer is asked, for one answering within the SNMP time-out.
    static int questionDeadlineMs();

signals:
    void sigAddMyPrinter(QString connectionType, QString printerName, QString IP, QString model);
    void sigShowMyPrt();

public slots:
    void initForm();
    // Checks the network and the fields and, when they pass, starts asking the
    // printer beside the dialog; its answers decide later whether it is added.
    // True while the printer is being asked.
    bool startAskingPrinter();
    void clickAdd();
    // While the printer is asked: ends the question, keeping the address typed. Otherwise closes.
    void clickCancel();
    void showMyPrinters();
    void reUI();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    struct Answers;
    void takeAnswers(const QString& address, const Answers& answers);
    void endQuestion();

    std::unique_ptr<Ui_AddIPAddress> ui;
    QString userPrinterName;
    QString printerIP;
    QString printerModel;
    // Shared with the search workers, which may outlive the dialog and the window.
    std::shared_ptr<ModelMatchList> modelMatchList;
    std::unique_ptr<PrinterQuestion> question;
};
