#include "dialogs/checkVersion.h"

#include "dialogs/MakerServer.h"
#include "dialogs/MessagePresenter.h"
#include "dialogs/webControl.h"

#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>

namespace {
const char* const kContext = "checkVersion";
const char* const kMsgNoAnswer = QT_TRANSLATE_NOOP("checkVersion", "CheckVersionMsgA");
const char* const kMsgRefused = QT_TRANSLATE_NOOP("checkVersion", "CheckVersionMsgB");
const char* const kMsgNewer = QT_TRANSLATE_NOOP("checkVersion", "CheckVersionMsgC");
const char* const kMsgUpToDate = QT_TRANSLATE_NOOP("checkVersion", "CheckVersionMsgD");
// A server that accepts the connection and never answers must not keep the check open.
const int kTransferTimeoutMs = 15000;
}

checkVersion::checkVersion(QWidget* window, QString version, bool showMessages, QObject* owner)
    : QObject(owner), version(std::move(version)), window(window), showMessages(showMessages)
{
    fetch();
}

checkVersion::~checkVersion()
{
    delete manager;
}

QString checkVersion::requestPath()
{
    return QStringLiteral("/checkVorezovVersion?type=Mac");
}

void checkVersion::fetch()
{
    manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, &checkVersion::replyFinished);
    QNetworkRequest request(makerServerUrl(requestPath()));
    request.setTransferTimeout(kTransferTimeoutMs);
    // A packed body is unpacked whole, whatever its unpacked length: ask for
    // the text as it is, and take nothing else.
    request.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply* reply = manager->get(request);
    // The reply holds no more than the limit in hand: the body is taken as it
    // comes and the transfer dropped once it is longer than a version text can be.
    reply->setReadBufferSize(replyLimit);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
        if ((length.isValid() && length.toLongLong() > replyLimit) || !(encoding.isEmpty() || encoding == "identity")) {
            dropped = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { readArrived(reply); });
}

void checkVersion::readArrived(QNetworkReply* reply)
{
    if (dropped)
        return;
    body += reply->read(replyLimit + 1 - body.size());
    if (body.size() > replyLimit) {
        dropped = true;
        body.clear();
        body.squeeze();
        reply->abort();
    }
}

void checkVersion::replyFinished(QNetworkReply* reply)
{
    // An error page (404, 500) is not a version, and a failed request has no body:
    // both count as no answer, as does a dropped one (too long, or packed).
    QString text;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    readArrived(reply);
    if (!dropped && reply->error() == QNetworkReply::NoError && status == 200) {
        const int zero = body.indexOf('\0');
        text = QString::fromUtf8(zero < 0 ? body : body.left(zero));
    }
    body.clear();
    reply->deleteLater();
    evaluate(text);
    answered = true;
    emit answeredSig();
}

checkVersion::Outcome checkVersion::compare(const QString& reply, const QString& version)
{
    if (reply.isEmpty() || version.isEmpty())
        return Outcome::NoAnswer;
    if (reply == QLatin1String("No Type") || reply == QLatin1String("Invalid Type") || reply == QLatin1String("No Result"))
        return Outcome::Refused;
    if (reply == version)
        return Outcome::UpToDate;
    const QStringList server = reply.split('.');
    const QStringList running = version.split('.');
    const int n = std::min(server.size(), running.size());
    for (int i = 0; i < n; ++i) {
        const int s = server.at(i).toInt(); // not a number: 0
        const int r = running.at(i).toInt();
        if (r > s)
            return Outcome::UpToDate;
        if (r != s)
            return Outcome::Newer;
    }
    return Outcome::UpToDate;
}

void checkVersion::evaluate(const QString& reply)
{
    if (reply.isEmpty()) {
        if (showMessages)
            showMessage(window, kContext, kMsgNoAnswer, MsgAlert, BtnOk);
        return;
    }
    if (version.isEmpty())
        return;
    switch (compare(reply, version)) {
    case Outcome::NoAnswer:
        return;
    case Outcome::Refused:
        if (showMessages)
            showMessage(window, kContext, kMsgRefused, MsgAlert, BtnOk);
        return;
    case Outcome::UpToDate:
        if (showMessages)
            showMessage(window, kContext, kMsgUpToDate, MsgInfo, BtnOk);
        return;
    case Outcome::Newer:
        if (askQuestion(window, kContext, kMsgNewer, {reply}))
            QDesktopServices::openUrl(makerServerUrl(webControl::downloadPath(webControl::storedLanguage())));
        return;
    }
}
