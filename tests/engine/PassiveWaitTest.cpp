// The programs start their OpenMP runtime with idle threads sleeping unless
// the user chose otherwise. Asked to (OMP_DISPLAY_ENV), the runtime prints
// while it loads how long an idle thread spins before it sleeps: 0 for the
// passive policy, 300000 when none was set.
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct WaitCase {
    const char* program;
    const char* userPolicy; // nullptr: not set
    const char* expected;
};

QString policyRead(const WaitCase& c)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("OMP_WAIT_POLICY"));
    if (c.userPolicy)
        env.insert(QStringLiteral("OMP_WAIT_POLICY"), QString::fromLatin1(c.userPolicy));
    env.insert(QStringLiteral("OMP_DISPLAY_ENV"), QStringLiteral("verbose"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromLatin1(c.program),
                  QStringList());
    if (!process.waitForStarted(10000))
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
