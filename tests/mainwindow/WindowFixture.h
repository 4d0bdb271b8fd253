#pragma once
// A fresh settings store and a recording presenter around each window test.
#include "StageHolds.h"
#include "harness/common/FormPart.h"
#include "common/RecordingPresenter.h"
#include "common/TestSupport.h"
#include "dialogs/commonDialog.h"
#include "mainwindow/morvaP.h"
#include "profiles/PathFinder.h"
#include "settings_dialogs/ProfileActions.h"
#include "viewer/VboVolume.h"
#include "viewer/Viewer.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QVector3D>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace windowtest {

inline QSettings store()
{
    return QSettings(QStringLiteral("Tarven"), QStringLiteral("PLOVA Vorezov"));
}

inline QString stored(const QString& key)
{
    return store().value(key).toString();
}

inline void storeValue(const QString& key, const QString& value)
{
    QSettings s(QStringLiteral("Tarven"), QStringLiteral("PLOVA Vorezov"));
    s.setValue(key, value);
    s.sync();
}

inline QString dataFolder()
{
    return PathFinder::FilePathInApplictionDataLocationDirectory(QString());
}

// Changes what the window holds of the current job, as loading, slicing or
// opening a file would have left it.
template <class Change>
void changeJob(morvaP& window, Change change)
{
    morvaP::JobState job = window.jobState();
    change(job);
    window.stageJob(job);
}

// The program's own message dialog in place of the test's recording one while it lives.
struct RealMessages {
    explicit RealMessages(MessagePresenter* test) : m_test(test) { setMessagePresenter(nullptr); }
    ~RealMessages() { setMessagePresenter(m_test); }
    RealMessages(const RealMessages&) = delete;
    RealMessages& operator=(const RealMessages&) = delete;

private:
    MessagePresenter* m_test;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings s(QStringLiteral("Tarven"), QStringLiteral("PLOVA Vorezov"));
        s.clear();
        s.sync();
    }
    void TearDown() override
    {
        // Closing answers nothing: the window is deleted directly.
        window.reset();
        // A row that ended early leaves no hold to the next.
        windowtest::clearStageHolds();
    }
    morvaP& open()
    {
        testing::internal::CaptureStdout();
        window = std::make_unique<morvaP>();
        startupOutput = testing::internal::GetCapturedStdout();
        return *window;
    }
    // Opens the window and shows it, as a user sees it.
    void openShown()
    {
        open();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 60000));
    }
    // Loads `path` onto the plate, the reader's log kept off the output.
    bool loadQuietly(const QString& path)
    {
        testing::internal::CaptureStdout();
        const bool loaded = window->loadModelFile(path);
        testing::internal::GetCapturedStdout();
        return loaded;
    }
    // Slices the plate, the stages' log kept off the output.
    bool slice()
    {
        testing::internal::CaptureStdout();
        const bool sliced = window->Slice();
        testing::internal::GetCapturedStdout();
        return sliced;
    }

    // The plate: how many models, one of them, where each stands in the view.
    int count() const { return int(window->plate().volumes.size()); }
    const zoltVolume& model(int i) const { return *std::next(window->plate().volumes.begin(), i); }
    QVector3D position(int i) const
    {
        const qglviewer::Vec p = part<Viewer>(*window, "viewer")->getVolume(i)->getFrame().position();
        return QVector3D(float(p.x), float(p.y), float(p.z));
    }
    std::vector<QVector3D> positions() const
    {
        std::vector<QVector3D> all;
        for (int i = 0; i < count(); ++i)
            all.push_back(position(i));
        return all;
    }

    RecordingPresenter presenter;
    std::unique_ptr<morvaP> window;
    std::string startupOutput;
};

// The progress dialogs' pace while it lives: the window's own (shown after
// half a second, a value taken at most every few tens of milliseconds), or
// `everyStep`: shown at once and taking every step, for a test that counts
// what the window does between the steps themselves.
class ProgressPace {
public:
    explicit ProgressPace(bool everyStep)
    {
        if (everyStep)
            qputenv("PLOVA_PROGRESS_AT_ONCE", "1");
        else
            qunsetenv("PLOVA_PROGRESS_AT_ONCE");
    }
    ~ProgressPace()
    {
        if (m_was.isNull())
            qunsetenv("PLOVA_PROGRESS_AT_ONCE");
        else
            qputenv("PLOVA_PROGRESS_AT_ONCE", m_was);
    }
    ProgressPace(const ProgressPace&) = delete;
    ProgressPace& operator=(const ProgressPace&) = delete;

private:
    const QByteArray m_was = qgetenv("PLOVA_PROGRESS_AT_ONCE");
};

// The window's own pace, whatever the environment asks.
struct OwnPace : ProgressPace {
    OwnPace() : ProgressPace(false) {}
};

// A window test whose every case runs in a child process of its own: a
// step that runs out of memory and ends the program ends only that child.
template <class Case>
class WindowTestInChild : public WindowTest, public ::testing::WithParamInterface<Case> {
protected:
    // The case's runHere() in a child; the parent waits for it.
    void runInChild()
    {
        if (qEnvironmentVariableIsSet("PLOVA_MEMORY_CHILD"))
            runHere();
        else
            testsupport::runCurrentTestInChild("PLOVA_MEMORY_CHILD", 240000);
    }
    virtual void runHere() = 0;
    QTemporaryDir dir;
};

// The window shown, as a user sees it (arranging and the range check draw
// off-screen in the view's context), with a folder for the model files.
class ShownModelTest : public WindowTest {
protected:
    morvaP& open()
    {
        morvaP& w = WindowTest::open();
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
        return w;
    }
    QString write(const QString& name, const std::string& bytes)
    {
        const QString path = dir.filePath(name);
        testsupport::writeFile(path, bytes);
        return path;
    }

    QTemporaryDir dir;
};

// Answers every profile file dialog with `path`.
class AnswerWith : public ProfileFileChooser {
public:
    explicit AnswerWith(QString path) : path(std::move(path)) {}
    QString openFileName(QWidget*, const QString&, const QString&) override { return path; }
    QString saveFileName(QWidget*, const QString&, const QString&) override { return path; }
    QString path;
};

// Drags `paths` onto `target` and drops them there; returns what the drop
// printed. `accepted` tells whether the drop was taken.
inline std::string dropFiles(QWidget* target, const QStringList& paths, bool* accepted = nullptr)
{
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    testing::internal::CaptureStdout();
    QCoreApplication::sendEvent(target, &dropped);
    std::string output = testing::internal::GetCapturedStdout();
    if (accepted)
        *accepted = dropped.isAccepted();
    return output;
}

// Runs `check` on the next modal dialog once it is shown, then closes it with `key`.
template <typename Check>
void onNextModal(Check check, Qt::Key key = Qt::Key_Escape)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, check, key] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // A print's checks may show their preparing notice on a slow machine:
        // it asks nothing, so the check waits for what comes after it.
        if (auto* notice = qobject_cast<commonDialog*>(modal); notice && notice->indicator.isAnimated())
            return;
        timer->stop();
        timer->deleteLater();
        check(modal);
        QTest::keyClick(modal, key);
    });
    timer->start();
}

// Chooses `path` in a file dialog as typed into its name field. selectFile()
// leaves the field alone once it has the keyboard (the user may be typing),
// and a slow machine may only get to the dialog after it is active; Return
// on an empty field then chooses nothing and the dialog stays open.
inline void chooseFile(QFileDialog* files, const QString& path)
{
    ASSERT_NE(files, nullptr) << "the modal is not a file dialog";
    files->selectFile(path);
    if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(QFileInfo(path).fileName());
    EXPECT_EQ(files->selectedFiles(), QStringList{QFileInfo(path).absoluteFilePath()});
}

// Answers the save confirmation with Yes and the file dialog with `target`;
// the dialog asks before replacing a file that exists.
inline void answerSaveWith(RecordingPresenter& presenter, const QString& target)
{
    const bool replacing = QFile::exists(target);
    presenter.answerYes();
    onNextModal(
        [target, replacing](QWidget* modal) {
            chooseFile(qobject_cast<QFileDialog*>(modal), target);
            if (replacing)
                onNextModal([](QWidget* question) { EXPECT_NE(qobject_cast<QMessageBox*>(question), nullptr); },
                            Qt::Key_Y);
        },
        Qt::Key_Return);
}

// The next file dialog chooses `path`.
inline void answerFileDialog(const QString& path)
{
    onNextModal(
        [path](QWidget* modal) { chooseFile(qobject_cast<QFileDialog*>(modal), path); },
        Qt::Key_Return);
}

// Opens the G-code file `path` through the load command's file dialog.
inline void openGCodeByMenu(morvaP& window, const QString& path)
{
    answerFileDialog(path);
    window.LoadPathfromGCode();
}

} // namespace windowtest
