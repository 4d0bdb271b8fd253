#pragma once
// "My Printers": the user's printer list, edited in a table and saved to
// "myPrinters.ini" only when the user confirms.
#include <QDialog>
#include <QModelIndex>
#include <QString>
#include <QStringList>

#include <memory>

class ModelMatchList;
class QTreeWidgetItem;
class Ui_MyPrinters;

class MyPrinters : public QDialog {
    Q_OBJECT
public:
    MyPrinters(QWidget* parent, std::shared_ptr<ModelMatchList> list);
    ~MyPrinters() override;

    // The window's current printer; its row is made current when the list shows.
    QString currentPrinterAddress;

    QStringList getComp() const;
    // False (with a line on standard error) when the file could not be
    // replaced; the old file then stays as it was.
    bool saveFile();
    bool checkDup(const QString& address);

signals:
    void sigSelectPrinter(QString connectionType, QString ip, QString printerName, QString model);

public slots:
    void showMyPrinters();
    void loadFile();
    void addComp(QString connectionType, QString printerName, QString ip, QString model, QString defaultYN);
    void addCompWithCheck(QString connectionType, QString printerName, QString ip, QString model,
                          QString defaultYN);
    void addMyPrinterComp(QString connectionType, QString printerName, QString IP, QString model);
    void clickedOkPre();
    void clickedOK();
    void selectPrinter();
    void doubleClickAction(QTreeWidgetItem* item, int column);
    void clickAction(QTreeWidgetItem* item, int column);
    void itemDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void showAddNetPrinter();
    void showAddUSBPrinter();
    void showFindIPPrinter();
    void reUI();

private:
    // A printer search of one connection type ("Network" or "USB") in a dialog of its own.
    void showAddPrinterDialog(const QString& connectionType);

    std::unique_ptr<Ui_MyPrinters> ui;
    int selectedRow = 0;
    bool hasDefault = false;
    const int linesPerPrinter = 5;
    const int typeColumn = 0;
    const int nameColumn = 1;
    const int modelColumn = 2;
    const int addressColumn = 3;
    const int defaultColumn = 4;
    const int deleteColumn = 5;
    // Shared with the search workers, which may outlive the dialog and the window.
    std::shared_ptr<ModelMatchList> modelMatchList;
    // The file was refused unread: it stays as it is until the list shows something else.
    bool fileRefused = false;
};
