// Closing the window: the question, the recent profile, the temporary file,
// and the temporary names. This program's data folder holds ":" in its path.
#include "WindowFixture.h"

#include "model/ModelMatchList.h"
#include "printers/searchIPThread.h"

#include <QCloseEvent>
#include <QTime>
#include <QSemaphore>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <unistd.h>

using namespace windowtest;

namespace {

// Before anything asks for the data folder (it is decided once per process):
// a parent folder with ":" in its name.
class ColonDataHome : public ::testing::Environment {
public:
    void SetUp() override { setenv("XDG_DATA_HOME", (qgetenv("HOME") + "/da:ta").constData(), 1); }
};
const auto* const colonDataHome = ::testing::AddGlobalTestEnvironment(new ColonDataHome);

class Closing : public WindowTest {
protected:
    void touchTemporaryFile(morvaP& w)
    {
        QDir().mkpath(QFileInfo(w.jobState().slicedFile).absolutePath());
        QFile f(w.jobState().slicedFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("G1 X1\n");
    }
    QString recentProfile() const { return dataFolder() + "KV410/recent_profile_setting_value.ini1.1.3"; }
};

TEST(TemporaryNames, TimeAndProcessId)
{
    EXPECT_EQ(temporaryGcodeBaseName(QTime(14, 3, 27), 4242), "14_03_27_4242");
    EXPECT_EQ(temporaryGcodeBaseName(QTime(0, 0, 0), 1), "00_00_00_1");
}

TEST_F(Closing, TemporaryFilesAreNamedFromStartTimeAndProcessInTheDataFolder)
{
    ASSERT_NE(colonDataHome, nullptr);
    morvaP& w = open();
    EXPECT_TRUE(dataFolder().contains("/da:ta/")) << dataFolder().toStdString();
    ASSERT_TRUE(w.jobState().slicedFile.startsWith(dataFolder())) << w.jobState().slicedFile.toStdString();
    ASSERT_TRUE(w.jobState().slicedBodyFile.startsWith(dataFolder()));
    const QString name = w.jobState().slicedFile.mid(dataFolder().size());
    const QString body = w.jobState().slicedBodyFile.mid(dataFolder().size());
    const QRegularExpression pattern("^\\d\\d_\\d\\d_\\d\\d_" + QString::number(getpid()) + "\\.tempGcod$");
    EXPECT_TRUE(pattern.match(name).hasMatch()) << name.toStdString();
    EXPECT_EQ(body, name + "2");
}

TEST_F(Closing, NoKeepsTheWindowAndEverything)
{
    morvaP& w = open();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
    touchTemporaryFile(w);
    w.engineSettings().editSliceProfile().layer_height.value = 0.31;
    presenter.answerNo();
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_EQ(presenter.messages[0].id, "MainMsgR");
    EXPECT_EQ(presenter.messages[0].context, "morvaP");
    EXPECT_EQ(presenter.messages[0].type, MsgQuestion);
    EXPECT_EQ(presenter.messages[0].buttons, BtnYes | BtnNo);
    EXPECT_TRUE(QFile::exists(w.jobState().slicedFile));
    EXPECT_EQ(w.engineSettings().editSliceProfile().layer_height.value, 0.31);
    // Closed without an answer: still open.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
}

TEST_F(Closing, YesSavesTheRecentProfileAndRemovesTheTemporaryFile)
{
    morvaP& w = open();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
    touchTemporaryFile(w);
    const QString temp = w.jobState().slicedFile;
    const QString body = w.jobState().slicedBodyFile;
    QFile(body).open(QIODevice::WriteOnly);
    w.engineSettings().editSliceProfile().layer_height.value = 0.31;
    presenter.answerYes();
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
    QFile::remove(recentProfile());
    window.reset();
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_TRUE(QFile::exists(body)); // the slicing run removes the body file, not the window
    ASSERT_TRUE(QFile::exists(recentProfile()));
    SliceProfile saved;
    ASSERT_TRUE(saved.LoadSliceProfile(QFile::encodeName(recentProfile()).constData()));
    EXPECT_DOUBLE_EQ(saved.layer_height.value, 0.31);
    QFile::remove(body);
}

TEST_F(Closing, UnwritableRecentProfileStillRemovesTheTemporaryFile)
{
    morvaP& w = open();
    touchTemporaryFile(w);
    const QString temp = w.jobState().slicedFile;
    // A file where the model's folder belongs.
    QDir(dataFolder() + "KV410").removeRecursively();
    {
        QFile blocker(dataFolder() + "KV410");
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    testing::internal::CaptureStderr();
    window.reset();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(QString::fromStdString(err).count('\n'), 1) << err;
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsg_WriteFailed"});
    EXPECT_FALSE(QFile::exists(temp));
    QFile::remove(dataFolder() + "KV410");
}

// At quit the window is on its way out and the event loop has ended: the
// program's own message dialog still shows the failure and its path, and OK
// lets the program end.
TEST_F(Closing, TheRecentProfileFailureShowsInTheProgramsOwnDialog)
{
    morvaP& w = open();
    QDir(dataFolder() + "KV410").removeRecursively();
    {
        QFile blocker(dataFolder() + "KV410");
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    setMessagePresenter(nullptr);
    QString shown;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* d = qobject_cast<commonDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || !shown.isEmpty())
            return;
        shown = d->ui.Message->text();
        QTimer::singleShot(0, d->ui.buttonOK, &QPushButton::click);
    });
    answer.start();
    Q_UNUSED(w);
    testing::internal::CaptureStderr();
    window.reset();
    testing::internal::GetCapturedStderr();
    setMessagePresenter(&presenter);
    QFile::remove(dataFolder() + "KV410");
    EXPECT_FALSE(shown.isEmpty()) << "the message showed";
    EXPECT_TRUE(shown.contains("KV410")) << qPrintable(shown);
}

// Holds the worker inside its model query until the test lets it go on.
class HeldProbe : public discovery::PrinterProbe {
public:
    explicit HeldProbe(QSemaphore* go) : go(go) {}
    bool isFamilyPrinter(const QString&, const std::atomic<bool>*) override { return true; }
    std::optional<QString> printerName(const QString&, const std::atomic<bool>*) override { return QStringLiteral("held"); }
    std::optional<QString> printerModel(const QString&, ModelMatchList* list, const std::atomic<bool>*) override
    {
        go->acquire();
        // What the real query does with the list: look the answer up in it.
        return list && !list->matchList.isEmpty() ? list->matchList.first().second : QString();
    }
    QSemaphore* go;
};

// The window's model match list goes when its last holder goes: a search
// worker that the window left running at exit still reads it, and nothing of
// it is left once the worker has gone too.
TEST_F(Closing, ASearchWorkerLeftRunningKeepsTheMatchListUntilItEnds)
{
    morvaP& w = open();
    ASSERT_TRUE(w.modelMatchList());
    ASSERT_FALSE(w.modelMatchList()->matchList.isEmpty());
    const QString expected = w.modelMatchList()->matchList.first().second;
    const std::weak_ptr<ModelMatchList> list = w.modelMatchList();

    QSemaphore go;
    auto* worker = new searchIPThread(0, w.modelMatchList());
    worker->setPlan({QStringLiteral("127.0.0.1")});
    worker->setProbe(std::make_unique<HeldProbe>(&go));
    QString model;
    QObject::connect(worker, &searchIPThread::gotMachine, [&model](QString, QString, QString m) { model = m; });
    worker->start();

    // The window waits its while for the worker, then goes without it.
    window.reset();
    EXPECT_FALSE(list.expired());
    EXPECT_EQ(list.use_count(), 1) << "only the worker holds the list";

    go.release();
    ASSERT_TRUE(worker->wait(5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(model, expected);
    delete worker;
    EXPECT_TRUE(list.expired());
}

} // namespace
