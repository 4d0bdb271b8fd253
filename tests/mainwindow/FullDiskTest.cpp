// The window on a full disk: closing with Yes keeps the old recent profile,
// a saved G-code and an exported profile say they failed, and a settings
// store that cannot be written is reported once.
#include "WindowFixture.h"

#include "harness/common/FormPart.h"
#include "common/FullFolder.h"
#include "common/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>

using namespace windowtest;
using testsupport::FullFolder;

namespace {

const char* const kRecent = "KV410/recent_profile_setting_value.ini1.1.3";

std::string savedProfile(double layerHeight)
{
    SliceProfile profile;
    profile.SetProfileDataDefault();
    profile.SetSliceProfileFromDefaultAll();
    profile.layer_height.value = layerHeight;
    QTemporaryDir dir;
    const QString path = dir.filePath("p.ini");
    EXPECT_TRUE(profile.SaveSliceProfile(path.toUtf8().constData()));
    return testsupport::readFile(path);
}

using FullDataFolder = WindowTest;

TEST_F(FullDataFolder, ClosingWithYesKeepsTheOldRecentProfile)
{
    FullFolder folder(dataFolder());
    morvaP& w = open();
    ASSERT_TRUE(w.isStartedUp());
    ASSERT_EQ(w.printerModelCode(), "KV410");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
    const std::string old = savedProfile(0.27);
    testsupport::writeFile(folder.filePath(kRecent), old);
    const QString temp = w.jobState().slicedFile;
    testsupport::writeFile(temp, "G1 X1\n");

    folder.fill();
    w.engineSettings().editSliceProfile().layer_height.value = 0.31;
    presenter.answerYes();
    EXPECT_TRUE(w.close());
    testing::internal::CaptureStderr();
    window.reset();
    const std::string err = testing::internal::GetCapturedStderr();
    folder.unfill();

    EXPECT_EQ(testsupport::readFile(folder.filePath(kRecent)), old);
    EXPECT_EQ(folder.files("KV410"), QStringList{QFileInfo(kRecent).fileName()}) << "no temporary left";
    EXPECT_NE(err.find("cannot save the recent profile"), std::string::npos) << err;
    // Told to the user, not only to standard error.
    ASSERT_EQ(presenter.ids(), (QStringList{"MainMsgR", "MainMsg_WriteFailed"}));
    EXPECT_EQ(presenter.messages[1].args, QStringList{folder.filePath(kRecent)});
    EXPECT_FALSE(QFile::exists(temp));
}

TEST_F(FullDataFolder, SavingGCodeToAFullFolderSaysSoAndKeepsTheOldFile)
{
    morvaP& w = open();
    ASSERT_TRUE(w.isStartedUp());
    QTemporaryDir sourceDir;
    const QString source = sourceDir.filePath("job.tempGcod");
    std::string job;
    while (job.size() < 12 * 1024)
        job += "G1 X10.000 Y10.000 E1.0\n";
    testsupport::writeFile(source, job);
    FullFolder folder;
    const QString target = folder.filePath("part.gcode");
    testsupport::writeFile(target, "; the earlier job\n");
    folder.fill();

    testing::internal::CaptureStderr();
    const bool copied = w.copyFileWithProgress(source.toUtf8().constData(), target.toUtf8().constData());
    testing::internal::GetCapturedStderr();
    folder.unfill();

    EXPECT_FALSE(copied);
    ASSERT_EQ(presenter.ids(), QStringList{"MainMsg_WriteFailed"});
    EXPECT_EQ(presenter.messages[0].args, QStringList{target});
    EXPECT_EQ(testsupport::readFile(target), "; the earlier job\n");
    EXPECT_EQ(folder.files(), QStringList{"part.gcode"});
}

TEST_F(FullDataFolder, ExportingToAFullFolderSaysSoAndKeepsTheOldFile)
{
    morvaP& w = open();
    ASSERT_TRUE(w.isStartedUp());
    FullFolder folder;
    AnswerWith chooser(folder.filePath("exported.ini"));
    const std::string old = savedProfile(0.27);
    testsupport::writeFile(chooser.path, old);
    w.setProfileFileChooser(&chooser);
    presenter.messages.clear();
    folder.fill();

    testing::internal::CaptureStderr();
    part<QAction>(w, "actionExport_Profile")->trigger();
    testing::internal::GetCapturedStderr();
    folder.unfill();
    w.setProfileFileChooser(nullptr);

    ASSERT_EQ(presenter.ids(), QStringList{"MainMsg_ProfileFileFailed"});
    EXPECT_EQ(presenter.messages[0].args, (QStringList{chooser.path, "it cannot be written"}));
    EXPECT_EQ(testsupport::readFile(chooser.path), old);
    EXPECT_EQ(folder.files(), QStringList{"exported.ini"});
}

// One error message naming the settings file, and one stderr line.
void expectReportedOnce(const RecordingPresenter& presenter, const QString& settingsFile, const std::string& err)
{
    ASSERT_EQ(presenter.ids(), QStringList{"MainMsg_WriteFailed"});
    EXPECT_EQ(presenter.messages[0].context, "morvaP");
    EXPECT_EQ(presenter.messages[0].type, MsgError);
    EXPECT_EQ(presenter.messages[0].args, QStringList{settingsFile});
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(FullDataFolder, ASettingsStoreThatCannotBeWrittenIsReportedOnce)
{
    morvaP& w = open();
    ASSERT_TRUE(w.isStartedUp());
    presenter.messages.clear();
    const QString settingsFile = store().fileName();
    const QString organisation = QFileInfo(settingsFile).absolutePath();
    // A file where the store's folder belongs: no write goes through, even as root.
    ASSERT_TRUE(QDir(organisation).removeRecursively());
    testsupport::writeFile(organisation, "not a folder");

    testing::internal::CaptureStderr();
    w.setProps("temperatureUnit", "F");
    w.setProps("temperatureUnit", "C");
    w.setProps("lang", "en");
    const std::string err = testing::internal::GetCapturedStderr();
    QFile::remove(organisation);

    expectReportedOnce(presenter, settingsFile, err);
}

TEST_F(FullDataFolder, ASettingsStoreOnAFullDiskIsReportedOnce)
{
    morvaP& w = open();
    ASSERT_TRUE(w.isStartedUp());
    presenter.messages.clear();
    const QString settingsFile = store().fileName();
    const QString organisation = QFileInfo(settingsFile).absolutePath();
    ASSERT_TRUE(QDir(organisation).removeRecursively());
    FullFolder folder(organisation);
    // Longer than the file-size limit that stands in for a full disk without root.
    const QString longValue(2 * int(FullFolder::kLimitBytes), QLatin1Char('x'));
    w.setProps("fullDiskProbe", "before");
    ASSERT_TRUE(presenter.messages.empty());

    folder.fill();
    testing::internal::CaptureStderr();
    w.setProps("fullDiskProbe", folder.mounted() ? QStringLiteral("after") : longValue);
    w.setProps("lang", "en");
    const std::string err = testing::internal::GetCapturedStderr();
    folder.unfill();

    expectReportedOnce(presenter, settingsFile, err);
}

// The ignored-signal mask of a running process, from /proc.
quint64 ignoredSignals(qint64 pid)
{
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigIgn:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    return 0;
}

// The program under a file-size limit of 0: every write it makes at start-up
// (the settings store on a first run) passes the limit. It must live on.
TEST(Program, AFileSizeLimitDoesNotKillIt)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("share"));
    QProcess program;
    program.setProcessEnvironment(env);
    // The test program ignores the signal as every program does: the window
    // must not inherit that, but ignore it itself.
    struct sigaction fallback {}, ours {};
    fallback.sa_handler = SIG_DFL;
    ASSERT_EQ(sigaction(SIGXFSZ, &fallback, &ours), 0);
    program.start("/bin/sh", {"-c", "ulimit -f 0 && exec \"$0\"", testsupport::binDir() + "/PlovaVorezov"});
    const bool started = program.waitForStarted();
    sigaction(SIGXFSZ, &ours, nullptr);
    ASSERT_TRUE(started);
    const quint64 bit = quint64(1) << (SIGXFSZ - 1);
    QElapsedTimer clock;
    clock.start();
    bool ignored = false;
    while (!ignored && program.state() == QProcess::Running && clock.elapsed() < 120000) {
        ignored = (ignoredSignals(program.processId()) & bit) != 0;
        if (!ignored)
            program.waitForFinished(5);
    }
    EXPECT_TRUE(ignored);
    // Its first settings write fails and it says so; without the ignored
    // signal it would have died in that write, before the line.
    QByteArray err;
    clock.restart();
    while (!err.contains("cannot write the settings") && program.state() == QProcess::Running && clock.elapsed() < 120000) {
        program.waitForFinished(20);
        err += program.readAllStandardError();
    }
    err += program.readAllStandardError();
    EXPECT_TRUE(err.contains("cannot write the settings")) << err.toStdString();
    EXPECT_EQ(program.state(), QProcess::Running) << err.toStdString();
    program.kill();
    program.waitForFinished(10000);
}

} // namespace
