// The programs start their OpenMP runtime with idle threads sleeping unless
// the user chose otherwise. Asked to (OMP_DISPLAY_ENV), the runtime prints
// while it loads how long an idle thread spins before it sleeps: 0 for the
// passive policy, 300000 when none was set.
//
// They also keep their heap on huge pages unless the user's allocator
// tunables say otherwise, and keep their own name through the start again.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Starts a program of the build off screen with a home of its own, the
// variable `name` set to `value` or, for nullptr, unset.
bool startProgram(QProcess& process, const QTemporaryDir& home, const char* program, const char* name,
                  const char* value, const QProcessEnvironment& extra = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QString::fromLatin1(name));
    if (value)
        env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    env.insert(extra);
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromLatin1(program),
                  QStringList());
    return process.waitForStarted(10000);
}

struct WaitCase {
    const char* program;
    const char* userPolicy; // nullptr: not set
    const char* expected;
};

QString policyRead(const WaitCase& c)
{
    QTemporaryDir home;
    QProcessEnvironment display;
    display.insert(QStringLiteral("OMP_DISPLAY_ENV"), QStringLiteral("verbose"));
    QProcess process;
    if (!startProgram(process, home, c.program, "OMP_WAIT_POLICY", c.userPolicy, display))
        return QStringLiteral("not started");
    // The runtime prints its settings while it loads; the window itself is not needed.
    QByteArray out;
    while (!out.contains("GOMP_SPINCOUNT") && process.waitForReadyRead(10000))
        out += process.readAll();
    process.kill();
    process.waitForFinished(10000);
    out += process.readAll();
    const int at = out.indexOf("GOMP_SPINCOUNT");
    if (at < 0)
        return QStringLiteral("no policy printed");
    const int end = out.indexOf('\n', at);
    return QString::fromLatin1(out.mid(at, end - at)).simplified();
}

struct HeapCase {
    const char* userTunables; // nullptr: not set
    bool hugePages;
};

struct HeapSeen {
    QString name;
    QByteArray environment;
    qint64 heapBytes = 0;
    bool hugePages = false;
};

// The window's heap once it has grown past 16 MiB, well beyond the
// allocator's first pad of 8 MiB, from which it goes on huge pages.
HeapSeen heapOfWindow(const HeapCase& c)
{
    QTemporaryDir home;
    QProcess process;
    HeapSeen seen;
    if (!startProgram(process, home, "PlovaVorezov", "GLIBC_TUNABLES", c.userTunables))
        return seen;
    const QString proc = QStringLiteral("/proc/%1/").arg(process.processId());
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000 && process.state() == QProcess::Running) {
        QFile maps(proc + QStringLiteral("smaps"));
        if (!maps.open(QIODevice::ReadOnly))
            break;
        qint64 bytes = 0;
        bool huge = false, inHeap = false;
        for (const QByteArray& line : maps.readAll().split('\n')) {
            if (line.contains('-') && !line.startsWith("VmFlags")) {
                const QList<QByteArray> fields = line.simplified().split(' ');
                inHeap = fields.size() >= 6 && fields.last() == "[heap]";
                if (inHeap) {
                    const QList<QByteArray> range = fields.first().split('-');
                    bytes += range.value(1).toLongLong(nullptr, 16) - range.value(0).toLongLong(nullptr, 16);
                }
            } else if (inHeap && line.startsWith("VmFlags:")) {
                huge = huge || line.split(' ').contains("hg");
            }
        }
        if (bytes >= (qint64(16) << 20)) {
            QFile name(proc + QStringLiteral("comm")), environment(proc + QStringLiteral("environ"));
            if (name.open(QIODevice::ReadOnly))
                seen.name = QString::fromLatin1(name.readAll()).trimmed();
            if (environment.open(QIODevice::ReadOnly))
                seen.environment = environment.readAll();
            seen.heapBytes = bytes;
            seen.hugePages = huge;
            break;
        }
        QThread::msleep(20);
    }
    process.kill();
    process.waitForFinished(10000);
    return seen;
}

} // namespace

TEST(PassiveWait, ProgramsStartWithSleepingThreadsUnlessTheUserChose)
{
    const WaitCase cases[] = {
        {"PlovaVorezov", nullptr, "GOMP_SPINCOUNT = '0'"},
        {"slice_bench", nullptr, "GOMP_SPINCOUNT = '0'"},
        {"mainwindow_loading_bench", nullptr, "GOMP_SPINCOUNT = '0'"},
        {"slice_bench", "active", "GOMP_SPINCOUNT = '30000000000'"},
    };
    for (const WaitCase& c : cases)
        EXPECT_EQ(policyRead(c), QString::fromLatin1(c.expected))
            << c.program << " with the user's policy " << (c.userPolicy ? c.userPolicy : "(none)");
}

TEST(ProgramStart, HeapOnHugePagesUnlessTheUsersTunablesSayOtherwise)
{
    // The allocator asks for huge pages only where the kernel gives them on
    // request; where it gives them always or never, only the setting shows.
    QFile mode(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    const bool onRequest = mode.open(QIODevice::ReadOnly) && mode.readAll().contains("[madvise]");
    const HeapCase cases[] = {
        {nullptr, true},
        {"glibc.malloc.check=0", true},
        {"glibc.malloc.hugetlb=0", false},
    };
    for (const HeapCase& c : cases) {
        const HeapSeen seen = heapOfWindow(c);
        const char* tunables = c.userTunables ? c.userTunables : "(none)";
        ASSERT_GE(seen.heapBytes, qint64(16) << 20) << "the window's heap never grew, tunables " << tunables;
        if (onRequest) {
            EXPECT_EQ(seen.hugePages, c.hugePages) << "tunables " << tunables;
        }
        EXPECT_EQ(seen.environment.contains("glibc.malloc.hugetlb=1"), c.hugePages) << "tunables " << tunables;
        EXPECT_EQ(seen.name.toStdString(), "PlovaVorezov");
        // The user's own tunables go along.
        if (c.userTunables) {
            EXPECT_TRUE(seen.environment.contains(c.userTunables)) << tunables;
        }
    }
}
