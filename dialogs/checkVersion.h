#pragma once
// Asks the maker's server for the newest version of the program and offers
// the download page when it is newer. At start-up it speaks only then; from
// the menu it also reports an up-to-date program and a failed check.
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class QNetworkAccessManager;
class QNetworkReply;

class checkVersion : public QObject {
    Q_OBJECT
public:
    // Sends the request at once; the answer arrives later in the GUI thread.
    // `window` parents the messages. Owned by `owner` when given.
    checkVersion(QWidget* window, QString version, bool showMessages, QObject* owner = nullptr);
    ~checkVersion() override;

    enum class Outcome { NoAnswer, Refused, UpToDate, Newer };
    // How a reply body compares with the running version. White space around
    // the reply is not part of it; anything but a dotted version is no answer.
    static Outcome compare(const QString& reply, const QString& version);
    // The request's path and query on the maker's server.
    static QString requestPath();
    // The longest reply read; a longer one counts as no answer.
    static const int replyLimit = 64 * 1024;
    // The whole request, reply included, ends this long after it was sent.
    static const int deadlineMs = 15000;

    // Moves the end of the request to `ms` after it was sent (tests use a
    // short one); a deadline already past ends it at once.
    void setDeadline(int ms);

    // True once the reply has been handled (tests wait for it).
    bool isAnswered() const { return answered; }

signals:
    void answeredSig();

public slots:
    void fetch();
    void replyFinished(QNetworkReply* reply);

private:
    void evaluate(const QString& reply);
    // Takes what has arrived; past the limit the reply is dropped.
    void readArrived(QNetworkReply* reply);
    void giveUp();

    QString version;
    QPointer<QWidget> window;
    QNetworkAccessManager* manager = nullptr;
    bool showMessages = false;
    bool answered = false;
    QByteArray body;
    bool dropped = false; // too long, packed, or past the deadline
    QPointer<QNetworkReply> pending;
    QTimer deadline;
    QElapsedTimer sinceRequest;
    int deadlineAfterMs = deadlineMs;
};
