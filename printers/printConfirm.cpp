/*
 * Shows a modal yes/no question with a check list and, for a network printer, its web page. Call
 * setContents before each showing, because it clears the last answer, and read getYesFlag after
 * closing; closing without a button leaves it false.
 */
#include "printers/printConfirm.h"

#include "dialogs/DialogFrame.h"
#include "printers/PrinterPage.h"
#include "ui_printConfirm.h"

#include <QTextCodec>
#include <QWebView>

printConfirm::printConfirm(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui_printConfirm>())
{
    ui->setupUi(this);
    connect(ui->buttonYes, &QPushButton::clicked, this, &printConfirm::clickYes);
    connect(ui->buttonNo, &QPushButton::clicked, this, &printConfirm::clickNo);
    setModal(true);
    DialogFrame::install(this, DialogFrameOptions::dialogFrame());
    setWindowIcon(QIcon());
}

// Defined here because unique_ptr needs the complete Ui_printConfirm to delete it.
printConfirm::~printConfirm() = default;

void printConfirm::setWebPage(const QString& address)
{
    const QUrl url = discovery::printerPageUrl(address, QStringLiteral("/index_slicer.html"));
    // With an invalid URL, a page loaded earlier stays in the view.
    if (url.isValid())
        ui->webView->load(url);
}

void printConfirm::setContents(const QList<QString>& items, const QString& connectionType)
{
    const bool network = connectionType == QLatin1String("Network");
    ui->webView->setVisible(network);
    resize(network ? 528 : 450, height());
    yesFlag = false;
    noFlag = false;
    ui->msgHeader->setText(tr("PrintConfirmMsgA"));
    // The square root sign (EUC-KR A1 EE) is the check mark; written directly so
    // the list does not depend on the codec being there.
    const QString mark = QString(QChar(0x221A)) + QLatin1Char(' ');
    QString text;
    // Items "A" and "B" become "\n√ A\n\n√ B\n", so a blank line separates them.
    for (const QString& item : items)
        text += QLatin1Char('\n') + mark + item + QLatin1Char('\n');
    ui->Message->setText(text);
}

void printConfirm::clickYes()
{
    yesFlag = true;
    close();
}

void printConfirm::clickNo()
{
    noFlag = true;
    close();
}

// Null bytes also give an empty string.
QString toEucKrString(const char* bytes)
{
    QTextCodec* codec = QTextCodec::codecForName("eucKR");
    if (!codec || !bytes)
        return QString();
    return codec->toUnicode(bytes);
}
