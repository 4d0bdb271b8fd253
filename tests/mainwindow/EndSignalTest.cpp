// The temporary G-code files in the data folder do not outlive their window.
// A window sent SIGTERM, SIGINT or SIGHUP (from another process, as a user's
// kill or logout sends it) removes them and ends, during a slice, after one,
// or while a load places its models (between two, not after them all): the
// window runs in a child process of this program, which the test signals
// once the files stand. And a start removes what a killed run left,
// never what a running instance still owns: those are other processes too.
#include "LoadingFixtures.h"
#include "SliceHold.h"
#include "WindowFixture.h"
#include "mainwindow/TemporaryGcodeOwner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

using namespace windowtest;
using namespace loadingfixture;

namespace {

// Far beyond a start and a slice of a cube on a busy machine.
constexpr int kDeadlineMs = 300000;

const char* const kChildFlag = "PLOVA_END_SIGNAL_CHILD";
const char* const kHolderFolder = "PLOVA_TEMP_OWNER_FOLDER";
const char* const kHolderBase = "PLOVA_TEMP_OWNER_BASE";
const char* const kReady = "CHILD READY";

QStringList temporaryFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.tempGcod*")}, QDir::Files | QDir::Hidden, QDir::Name);
}

// Runs this program again with `env` added, on the current test alone.
class Child {
public:
    explicit Child(const QStringList& env)
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
        for (const QString& pair : env)
            all.insert(pair.section('=', 0, 0), pair.section('=', 1));
        all.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
        all.remove(QStringLiteral("GTEST_SHARD_INDEX"));
        all.remove(QStringLiteral("GTEST_SHARD_STATUS_FILE"));
        process.setProcessEnvironment(all);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name())});
    }
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(kDeadlineMs);
        }
    }
    // Waits until the child has said kReady.
    bool ready()
    {
        QElapsedTimer clock;
        clock.start();
        while (!output.contains(kReady)) {
            if (clock.elapsed() > kDeadlineMs || process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(1000);
            output += process.readAll();
        }
        return true;
    }
    bool finished()
    {
        const bool done = process.waitForFinished(kDeadlineMs);
        output += process.readAll();
        return done;
    }
    void signal(int number) { ::kill(pid_t(process.processId()), number); }

    QProcess process;
    QByteArray output;
};

void sayReady()
{
    std::printf("\n%s\n", kReady);
    std::fflush(stdout);
}

// Models of the file placed while the signal comes; placing is held at the
// hundredth until then.
constexpr int kShells = 200;
constexpr int kPlacedAtSignal = 100;

enum class When {
    DuringSlice,
    AfterSlice, // the final file kept
    DuringPlacing, // after a slice
};

struct EndCase {
    const char* name;
    int signal;
    When when;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class EndOnSignal : public WindowTest, public ::testing::WithParamInterface<EndCase> {
protected:
    // In the child: the window, a cube, and the files standing when the
    // signal comes. Returns the window's exit code.
    void runWindow()
    {
        const EndCase& c = GetParam();
        const bool duringSlice = c.when == When::DuringSlice;
        openShown();
        QTemporaryDir dir;
        ASSERT_TRUE(loadQuietly(writeCube(dir, "cube.stl", 20.0)));
        const QString folder = dataFolder();
        const QString body = window->jobState().slicedBodyFile;
        const QString finalFile = window->jobState().slicedFile;
        ASSERT_TRUE(body.startsWith(folder) && finalFile.startsWith(folder));

        bool sawFiles = false;
        SliceHold hold(duringSlice ? 1 << 30 : 0);
        QTimer look;
        // Placing at the user's pace, its dialog by its own timer.
        std::optional<OwnPace> pace;
        if (c.when == When::DuringPlacing)
            pace.emplace();
        if (duringSlice) {
            // Each step waits here; the one that finds the body being written
            // stays until the signal has stopped the run.
            QObject::connect(&look, &QTimer::timeout, [&] {
                if (!hold.holding())
                    return;
                if (!sawFiles && QFile::exists(body)) {
                    sawFiles = true;
                    sayReady();
                }
                if (!sawFiles || window->processor().stopRequested())
                    hold.release();
            });
            look.start(2);
            QTimer::singleShot(0, window.get(), [this] { window->Slice(); });
        } else {
            ASSERT_TRUE(slice());
            ASSERT_TRUE(QFile::exists(finalFile));
            sawFiles = true;
            if (c.when == When::DuringPlacing)
                placeUntilSignal(dir);
            else
                sayReady();
        }
        const int code = QCoreApplication::exec();
        look.stop();
        setLoadHold({});
        if (c.when == When::DuringPlacing) {
            EXPECT_FALSE(m_loaded) << "placing went on to its end";
            EXPECT_EQ(m_placedMost, kPlacedAtSignal) << "placed after the signal";
        }

        EXPECT_TRUE(sawFiles);
        EXPECT_EQ(code, 128 + c.signal);
        // Before the window is destroyed: the signal's answer removed them.
        EXPECT_EQ(temporaryFiles(folder), QStringList());
        EXPECT_FALSE(QFile::exists(body));
        EXPECT_FALSE(QFile::exists(finalFile));
    }

    // A load of kShells small boxes, from the event loop. Placing is held at
    // its hundredth model until the signal has come (a minute at most,
    // against a hang), then let go: the window must not place another.
    void placeUntilSignal(const QTemporaryDir& dir)
    {
        const QString path = objects(dir, kShells);
        setLoadHold([this] {
            // The first model on the plate is the cube.
            m_placedMost = std::max(m_placedMost, int(window->plate().volumes.size()) - 1);
            if (m_placedMost < kPlacedAtSignal)
                return false;
            if (!m_held.isValid()) {
                m_held.start();
                sayReady();
            }
            return window->endSignal() == 0 && m_held.elapsed() < 60000;
        });
        QTimer::singleShot(0, window.get(), [this, path] { m_loaded = window->loadModelFile(path); });
    }

    QElapsedTimer m_held;
    bool m_loaded = false;
    int m_placedMost = 0;
};

TEST_P(EndOnSignal, RemovesTheTemporaryGcodeAndEnds)
{
    if (std::getenv(kChildFlag)) {
        runWindow();
        return;
    }
    const EndCase& c = GetParam();
    Child child({QString::fromLatin1(kChildFlag) + "=1"});
    ASSERT_TRUE(child.ready()) << child.output.toStdString();
    QElapsedTimer ending;
    ending.start();
    child.signal(c.signal);
    ASSERT_TRUE(child.finished()) << "the window did not end\n" << child.output.toStdString();
    std::printf("%s: ended %lld ms after the signal\n", c.name, ending.elapsed());
    EXPECT_EQ(child.process.exitStatus(), QProcess::NormalExit) << child.output.toStdString();
    EXPECT_EQ(child.process.exitCode(), 0) << child.output.toStdString();
    EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test.")) << child.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EndOnSignal,
    ::testing::Values(EndCase {"termDuringSlice", SIGTERM, When::DuringSlice},
                      EndCase {"intDuringSlice", SIGINT, When::DuringSlice},
                      EndCase {"hupDuringSlice", SIGHUP, When::DuringSlice},
                      EndCase {"termAfterSlice", SIGTERM, When::AfterSlice},
                      EndCase {"intAfterSlice", SIGINT, When::AfterSlice},
                      EndCase {"hupAfterSlice", SIGHUP, When::AfterSlice},
                      EndCase {"termDuringPlacing", SIGTERM, When::DuringPlacing},
                      EndCase {"intDuringPlacing", SIGINT, When::DuringPlacing},
                      EndCase {"hupDuringPlacing", SIGHUP, When::DuringPlacing}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// Another instance, as the window makes it: the lock of `base` and its two
// files, held until the test lets it go or kills it.
void runOwner(const QString& folder, const QString& base)
{
    TemporaryGcodeOwner owner(folder, base);
    ASSERT_TRUE(owner.locked());
    testsupport::writeFile(folder + base + ".tempGcod", ";final\n");
    testsupport::writeFile(folder + base + ".tempGcod2", ";body\n");
    sayReady();
    // Until the test closes the input, or kills this process.
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
}

class StartRemoves : public WindowTest {};

TEST_F(StartRemoves, WhatAKilledRunLeftAndNothingARunningOneOwns)
{
    if (const char* base = std::getenv(kHolderBase)) {
        runOwner(QString::fromLocal8Bit(std::getenv(kHolderFolder)), QString::fromLatin1(base));
        return;
    }
    const QString folder = dataFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto ownerEnv = [&](const char* base) {
        return QStringList {QString::fromLatin1(kHolderFolder) + "=" + folder,
                            QString::fromLatin1(kHolderBase) + "=" + base};
    };
    // A run killed while its files stood, and one that still runs.
    Child killed(ownerEnv("10_00_00_111"));
    Child running(ownerEnv("11_00_00_222"));
    ASSERT_TRUE(killed.ready()) << killed.output.toStdString();
    ASSERT_TRUE(running.ready()) << running.output.toStdString();
    killed.signal(SIGKILL);
    ASSERT_TRUE(killed.finished());

    // Files an older version left without a lock: its process gone (a
    // process that has ended), or still running (this one).
    QProcess ended;
    ended.start(QStringLiteral("true"), QStringList());
    ASSERT_TRUE(ended.waitForStarted(kDeadlineMs));
    const qint64 endedPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished(kDeadlineMs));
    ASSERT_GT(endedPid, 0);
    const QString goneBase = QStringLiteral("12_00_00_%1").arg(endedPid);
    const QString aliveBase = QStringLiteral("13_00_00_%1").arg(QCoreApplication::applicationPid());
    for (const QString& base : {goneBase, aliveBase}) {
        testsupport::writeFile(folder + base + ".tempGcod", ";final\n");
        testsupport::writeFile(folder + base + ".tempGcod2", ";body\n");
    }
    // Names of another form, and a folder of the form: never touched.
    const QStringList others = {QStringLiteral("notes.tempGcod"), QStringLiteral("10_00_00_111.tempGcod.bak"),
                                QStringLiteral("1_00_00_111.tempGcod"), QStringLiteral("10_00_00_111.gcode")};
    for (const QString& name : others)
        testsupport::writeFile(folder + name, "kept\n");
    ASSERT_TRUE(QDir().mkpath(folder + "14_00_00_1.tempGcod"));

    open();

    const QStringList stays = {QStringLiteral("11_00_00_222.tempGcod"), QStringLiteral("11_00_00_222.tempGcod2"),
                               QStringLiteral("11_00_00_222.lock"), aliveBase + ".tempGcod",
                               aliveBase + ".tempGcod2"};
    for (const QString& name : stays + others)
        EXPECT_TRUE(QFile::exists(folder + name)) << name.toStdString() << " was removed";
    EXPECT_TRUE(QFileInfo(folder + "14_00_00_1.tempGcod").isDir());
    const QStringList goes = {QStringLiteral("10_00_00_111.tempGcod"), QStringLiteral("10_00_00_111.tempGcod2"),
                              QStringLiteral("10_00_00_111.lock"), goneBase + ".tempGcod",
                              goneBase + ".tempGcod2"};
    for (const QString& name : goes)
        EXPECT_FALSE(QFile::exists(folder + name)) << name.toStdString() << " was left";

    // The window's own lock stands while it lives and goes with it.
    const QString own = QFileInfo(window->jobState().slicedFile).completeBaseName();
    EXPECT_TRUE(QFile::exists(folder + own + ".lock"));
    window.reset();
    EXPECT_FALSE(QFile::exists(folder + own + ".lock"));

    // The running instance ends as it should: its lock goes with it.
    running.process.closeWriteChannel();
    ASSERT_TRUE(running.finished());
    EXPECT_FALSE(QFile::exists(folder + "11_00_00_222.lock"));
}

} // namespace
