// Start-up of the main window: from constructing `morvaP` to the viewer's
// first frame on screen, with the version check answered by a server on
// loopback. Needs a display (Xvfb and Mesa):
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/mainwindow_startup_bench
#include "WindowBench.h"
#include "dialogs/checkVersion.h"
#include "engine/TextFormat.h"
#include "mainwindow/morvaP.h"
#include "support/BenchSupport.h"
#include "harness/common/FormPart.h"

#include <QApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>

namespace {

// Answers every request with the running version: the check ends up to date and silent.
class VersionServer : public QObject {
public:
    VersionServer()
    {
        server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [s] {
                    if (!s->peek(4096).contains("\r\n\r\n"))
                        return;
                    s->readAll();
                    s->write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\n1.1.3");
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(server.serverPort()); }

private:
    QTcpServer server;
};

template <class Sender, class Signal>
bool waitFor(Sender* sender, Signal signal, int ms)
{
    QEventLoop loop;
    QObject::connect(sender, signal, &loop, &QEventLoop::quit);
    QTimer::singleShot(ms, &loop, [&loop] { loop.exit(1); });
    return loop.exec() == 0;
}

void BM_StartupToFirstFrame(benchmark::State& state)
{
    VersionServer server;
    qputenv("PLOVA_SERVER", server.hostAndPort().toLatin1());
    benchsupport::QuietStdout quiet;
    for (auto _ : state) {
        auto* window = new morvaP;
        window->show();
        if (!waitFor(part<Viewer>(*window, "viewer"), &QOpenGLWidget::frameSwapped, 10000)) {
            state.SkipWithError("no frame within 10 s");
            break;
        }
        state.PauseTiming();
        if (auto* check = window->findChild<checkVersion*>(); check && !check->isAnswered())
            waitFor(check, &checkVersion::answeredSig, 10000);
        delete window;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return windowbench::runWindowBenchmarks(argc, argv);
}
