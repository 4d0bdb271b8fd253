#include "printers/webBrowser.h"

#include "ui_webBrowser.h"

#include <QUrl>
#include <QWebView>

webBrowser::webBrowser(const QString& address, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui_webBrowser>())
{
    ui->setupUi(this);
    // Host names are kept here: this window is for a page the user names.
    ui->webView->load(QUrl(QStringLiteral("http://") + address));
}

webBrowser::~webBrowser() = default;
