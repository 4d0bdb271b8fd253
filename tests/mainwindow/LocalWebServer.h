#pragma once
// The maker's web server for tests: a loopback HTTP server answering every
// request with one status and body, and a recorder of the pages the program
// opens in the system browser.
#include <QDesktopServices>
#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

class LocalWebServer : public QObject {
    Q_OBJECT
public:
    LocalWebServer()
    {
        server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        connect(&server, &QTcpServer::newConnection, this, &LocalWebServer::accept);
    }
    // "127.0.0.1:<port>", for PLOVA_SERVER.
    QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(server.serverPort()); }

    int status = 200;
    QByteArray body;
    QStringList requests; // request lines, e.g. "GET /checkVorezovVersion?type=Mac HTTP/1.1"

private slots:
    void accept()
    {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                buffer[socket] += socket->readAll();
                if (!buffer[socket].contains("\r\n\r\n"))
                    return;
                requests << QString::fromLatin1(buffer[socket].left(buffer[socket].indexOf("\r\n")));
                QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Type: text/plain\r\n"
                                   + "Content-Length: " + QByteArray::number(body.size())
                                   + "\r\nConnection: close\r\n\r\n" + body;
                socket->write(reply);
                socket->disconnectFromHost();
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

private:
    QTcpServer server;
    QHash<QTcpSocket*, QByteArray> buffer;
};

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openUrl"); }
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    QList<QUrl> opened;

public slots:
    void openUrl(const QUrl& url) { opened << url; }
};
