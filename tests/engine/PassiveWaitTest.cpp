// The programs start their OpenMP runtime with idle threads sleeping unless
// the user chose otherwise. Asked to (OMP_DISPLAY_ENV), the runtime prints
// while it loads how long an idle thread spins before it sleeps: 0 for the
// passive policy, 300000 when none was set.
//
// The policy borrows an entry of the environment while the libraries load;
// only an environment with nothing to lend makes the program start again. It
// keeps its own name through that, and what was lent or added is back or gone
// before the program runs: it and the programs it starts see the user's
// environment as it was. Under a tracer they do not start again.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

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
    return process.waitForStarted(120000);
}

struct WaitCase {
    const char* program;
    const char* userPolicy; // nullptr: not set
    const char* expected;
    bool nothingToLend = false; // an environment without PATH, PWD and the like
};

QString policyRead(const WaitCase& c)
{
    QTemporaryDir home;
    QProcessEnvironment display;
    display.insert(QStringLiteral("OMP_DISPLAY_ENV"), QStringLiteral("verbose"));
    QProcess process;
    if (c.nothingToLend) {
        QProcessEnvironment bare = display;
        bare.insert(QStringLiteral("HOME"), home.path());
        bare.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(bare);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromLatin1(c.program),
                      QStringList());
        if (!process.waitForStarted(120000))
            return QStringLiteral("not started");
    } else if (!startProgram(process, home, c.program, "OMP_WAIT_POLICY", c.userPolicy, display)) {
        return QStringLiteral("not started");
    }
    // The runtime prints its settings while it loads; the window itself is not needed.
    QByteArray out;
    while (!out.contains("GOMP_SPINCOUNT") && process.waitForReadyRead(120000))
        out += process.readAll();
    process.kill();
    process.waitForFinished(120000);
    out += process.readAll();
    const int at = out.indexOf("GOMP_SPINCOUNT");
    if (at < 0)
        return QStringLiteral("no policy printed");
    const int end = out.indexOf('\n', at);
    return QString::fromLatin1(out.mid(at, end - at)).simplified();
}

QString programOfTheBuild(const char* name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromLatin1(name);
}

// What the probe saw: its name, the environment the kernel started it with
// (after any start again), the one it runs with, and the one its child got.
struct Environments {
    std::string name;
    std::vector<std::string> started, own, child;
};

Environments parseProbe(const QByteArray& out)
{
    Environments seen;
    for (const QByteArray& line : out.split('\n')) {
        const int space = line.indexOf(' ');
        const QByteArray kind = line.left(space), entry = line.mid(space + 1);
        if (kind == "name")
            seen.name = entry.toStdString();
        else if (kind == "started")
            seen.started.push_back(entry.toStdString());
        else if (kind == "own")
            seen.own.push_back(entry.toStdString());
        else if (kind == "child")
            seen.child.push_back(entry.toStdString());
    }
    for (std::vector<std::string>* list : {&seen.started, &seen.own, &seen.child})
        std::sort(list->begin(), list->end());
    return seen;
}

struct UserEnvironment {
    const char* name;
    std::vector<std::pair<const char*, const char*>> set; // besides PATH
    bool withPath = true;
};

} // namespace

TEST(ProgramStart, ChildrenGetTheUsersEnvironmentAsItWas)
{
    const UserEnvironment cases[] = {
        {"neither", {}},
        {"both", {{"OMP_WAIT_POLICY", "active"}, {"GLIBC_TUNABLES", "glibc.malloc.check=0"}}},
        {"the policy", {{"OMP_WAIT_POLICY", "passive"}}},
        {"tunables", {{"GLIBC_TUNABLES", "glibc.malloc.mmap_max=65536:glibc.malloc.check=0"}}},
        {"empty tunables", {{"GLIBC_TUNABLES", ""}}},
        {"a shell's", {{"_", "/usr/bin/start_probe"}, {"SHLVL", "2"}, {"PWD", "/tmp"}, {"OLDPWD", "/"}}},
        {"nothing to lend", {{"LANG", "C"}}, false},
    };
    for (const UserEnvironment& c : cases) {
        QProcessEnvironment env;
        if (c.withPath)
            env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        for (const auto& [name, value] : c.set)
            env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        std::vector<std::string> user;
        for (const QString& entry : env.toStringList())
            user.push_back(entry.toStdString());
        std::sort(user.begin(), user.end());

        QProcess probe;
        probe.setProcessEnvironment(env);
        probe.start(programOfTheBuild("start_probe"), QStringList());
        ASSERT_TRUE(probe.waitForFinished(120000)) << c.name;
        ASSERT_EQ(probe.exitCode(), 0) << c.name << ": " << probe.readAllStandardError().constData();
        const Environments seen = parseProbe(probe.readAllStandardOutput());
        // The kernel's environment holds the policy where the user set it, or
        // where nothing could be lent and the program started again with it.
        const std::string passive = "OMP_WAIT_POLICY=passive";
        const bool userPassive = env.value(QStringLiteral("OMP_WAIT_POLICY")) == QLatin1String("passive");
        const bool startedAgain = !env.contains(QStringLiteral("OMP_WAIT_POLICY")) && !c.withPath;
        EXPECT_EQ(std::count(seen.started.begin(), seen.started.end(), passive), userPassive || startedAgain ? 1 : 0)
            << c.name;
        EXPECT_EQ(seen.own, user) << c.name;
        EXPECT_EQ(seen.child, user) << c.name;
        EXPECT_EQ(seen.name, "start_probe") << c.name;
    }
}

// A debugger or strace sees the run it started: no second exec, nothing added.
TEST(ProgramStart, UnderATracerRunsAsStarted)
{
    const QByteArray program = QFile::encodeName(programOfTheBuild("start_probe"));
    char path[] = "PATH=/usr/bin:/bin";
    char* env[] = {path, nullptr};
    char* args[] = {const_cast<char*>(program.constData()), nullptr};
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execve(program.constData(), args, env);
        _exit(127);
    }
    ::close(out[1]);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    QByteArray printed;
    auto drain = [&printed, &out] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof(buffer))) > 0;)
            printed.append(buffer, int(n));
    };
    int execs = 0, status = 0;
    bool ended = false;
    QElapsedTimer clock;
    clock.start();
    while (!ended && clock.elapsed() < 120000) { // only ends a hang
        drain();
        if (waitpid(child, &status, WNOHANG) != child) {
            usleep(1000);
            continue;
        }
        ended = WIFEXITED(status) || WIFSIGNALED(status);
        if (!ended) {
            // Each exec stops the traced program with SIGTRAP; other signals go through.
            const int signal = WSTOPSIG(status);
            execs += signal == SIGTRAP;
            ptrace(PTRACE_CONT, child, nullptr, signal == SIGTRAP ? 0 : signal);
        }
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    drain();
    ::close(out[0]);
    ASSERT_TRUE(ended) << "the traced program did not end";
    EXPECT_EQ(execs, 1);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const Environments seen = parseProbe(printed);
    EXPECT_EQ(seen.started, std::vector<std::string>{path});
    EXPECT_EQ(seen.child, std::vector<std::string>{path});
}

TEST(PassiveWait, ProgramsStartWithSleepingThreadsUnlessTheUserChose)
{
    const WaitCase cases[] = {
        {"PlovaVorezov", nullptr, "GOMP_SPINCOUNT = '0'"},
        {"slice_bench", nullptr, "GOMP_SPINCOUNT = '0'"},
        {"mainwindow_loading_bench", nullptr, "GOMP_SPINCOUNT = '0'"},
        {"slice_bench", "active", "GOMP_SPINCOUNT = '30000000000'"},
        {"slice_bench", nullptr, "GOMP_SPINCOUNT = '0'", true},
        {"PlovaVorezov", nullptr, "GOMP_SPINCOUNT = '0'", true},
    };
    for (const WaitCase& c : cases)
        EXPECT_EQ(policyRead(c), QString::fromLatin1(c.expected))
            << c.program << " with the user's policy " << (c.userPolicy ? c.userPolicy : "(none)")
            << (c.nothingToLend ? ", nothing to lend" : "");
}
