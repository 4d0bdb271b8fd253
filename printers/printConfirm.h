#pragma once
// The last question before a print job goes out: a header, the check list the
// window composed and, for a network printer, the printer's own page.
#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

class Ui_printConfirm;

class printConfirm : public QDialog {
    Q_OBJECT
public:
    explicit printConfirm(QWidget* parent = nullptr);
    ~printConfirm() override;

    // Loads the printer's "/index_slicer.html"; an address that is no printer
    // address (a USB serial number) loads nothing.
    void setWebPage(const QString& address);
    void setContents(const QList<QString>& items, const QString& connectionType);
    bool getYesFlag() const { return yesFlag; }

public slots:
    void clickYes();
    void clickNo();

private:
    std::unique_ptr<Ui_printConfirm> ui;
    bool yesFlag = false;
    bool noFlag = false;
};

// Decodes EUC-KR bytes up to the terminating zero; "" when the codec is missing.
QString toEucKrString(const char* bytes);
