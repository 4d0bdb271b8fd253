#include "dialogs/checkVersion.h"

#include "dialogs/MakerServer.h"
#include "dialogs/MessagePresenter.h"
#include "dialogs/webControl.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>

#include <algorithm>

namespace {
const char* const kContext = "checkVersion";
const char* const kMsgNoAnswer = QT_TRANSLATE_NOOP("checkVersion", "CheckVersionMsgA");
const char* const kMsgRefused = QT_TRANSLATE_NOOP("checkVersion", "CheckVersionMsgB");
const char* const kMsgNewer = QT_TRANSLATE_NOOP("checkVersion", "CheckVersionMsgC");
const char* const kMsgUpToDate = QT_TRANSLATE_NOOP("checkVersion", "CheckVersionMsgD");
// A version never needs more: the text goes into a message as it came.
const int kMostParts = 4;
const int kMostDigits = 9;

// Dotted decimal numbers ("1.1.4", "1.2"), each small enough for an int.
bool isVersionText(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() < 2 || parts.size() > kMostParts)
        return false;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > kMostDigits)
            return false;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
    }
    return true;
}
}

checkVersion::checkVersion(QWidget* window, QString version, bool showMessages, QObject* owner)
    : QObject(owner), version(std::move(version)), window(window), showMessages(showMessages)
{
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer); // a coarse one may end the wait a twentieth early
    connect(&deadline, &QTimer::timeout, this, &checkVersion::giveUp);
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
    // Queued: a reply given up on reports its end from inside abort(), before
    // the connection is closed, and the message would hold it open while shown.
    connect(manager, &QNetworkAccessManager::finished, this, &checkVersion::replyFinished, Qt::QueuedConnection);
    QNetworkRequest request(makerServerUrl(requestPath()));
    // A packed body is unpacked whole, whatever its unpacked length: ask for
    // the text as it is, and take nothing else.
    request.setRawHeader("Accept-Encoding", "identity");
    // One deadline from the request on: a transfer timeout starts again with
    // every byte, so a server sending one now and then would hold the check for ever.
    sinceRequest.start();
    QNetworkReply* reply = manager->get(request);
    pending = reply;
    deadline.start(deadlineAfterMs);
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

void checkVersion::setDeadline(int ms)
{
    deadlineAfterMs = ms;
    if (deadline.isActive())
        deadline.start(int(std::max<qint64>(0, ms - sinceRequest.elapsed())));
}

void checkVersion::giveUp()
{
    // A reply complete in time is evaluated as it came.
    if (!pending || pending->isFinished())
        return;
    dropped = true;
    body.clear();
    pending->abort();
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
    deadline.stop();
    pending.clear();
    // An error page (404, 500) is not a version, and a failed request has no body:
    // both count as no answer, as does a dropped one (too long, packed, or late).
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
    // A server or proxy may end the text with a line break.
    const QString text = reply.trimmed();
    if (text.isEmpty() || version.isEmpty())
        return Outcome::NoAnswer;
    if (text == QLatin1String("No Type") || text == QLatin1String("Invalid Type") || text == QLatin1String("No Result"))
        return Outcome::Refused;
    // An error page, a login page of a hotel network or a cut-off text says
    // nothing about the newest version.
    if (!isVersionText(text))
        return Outcome::NoAnswer;
    if (text == version)
        return Outcome::UpToDate;
    const QStringList server = text.split('.');
    const QStringList running = version.split('.');
    const int n = std::min(server.size(), running.size());
    for (int i = 0; i < n; ++i) {
        const int s = server.at(i).toInt();
        const int r = running.at(i).toInt(); // not a number: 0
        if (r > s)
            return Outcome::UpToDate;
        if (r != s)
            return Outcome::Newer;
    }
    return Outcome::UpToDate;
}

void checkVersion::evaluate(const QString& reply)
{
    // Without a running version there is nothing to compare: only a failed
    // check is worth a word.
    if (!reply.trimmed().isEmpty() && version.isEmpty())
        return;
    switch (compare(reply, version)) {
    case Outcome::NoAnswer:
        if (showMessages)
            showMessage(window, kContext, kMsgNoAnswer, MsgAlert, BtnOk);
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
        if (askQuestion(window, kContext, kMsgNewer, {reply.trimmed()}))
            webControl::openPage(window, makerServerUrl(webControl::downloadPath(webControl::storedLanguage())));
        return;
    }
}
