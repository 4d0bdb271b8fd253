// A step that runs out of memory while its own loop runs under its progress
// dialog (a load, a slice, an analysis): the window's thread fails a frame there, under a
// real cap on the address space. The step ends first, its dialog gone and its
// loop left; then the user reads the step's own message, once, in the
// program's own dialog, and OK clicked through the window system closes it.
// The window answers the next click. Each case runs in a child process of its
// own: the cap is the process's.
#include "LoadingFixtures.h"
#include "SliceHold.h"
#include "WindowFixture.h"
#include "common/AddressSpaceCap.h"
#include "common/Shots.h"
#include "common/WindowInput.h"

#include "analysis/VolumeAnalysisDialog.h"
#include "viewer/Viewer.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>

using namespace windowtest;
using namespace loadingfixture;

namespace {

using testsupport::AddressSpaceCap;
using testsupport::mappedBytes;

Viewer* viewerOf(morvaP& w)
{
    return w.findChild<Viewer*>(QStringLiteral("viewer"));
}

int layers(morvaP& w)
{
    return viewerOf(w)->layerPaths().layerCount();
}

// A progress dialog of the window's is on screen.
bool progressShown(morvaP& w)
{
    for (const QProgressDialog* d : w.findChildren<QProgressDialog*>())
        if (d->isVisible())
            return true;
    return false;
}

// Shows each message in the program's own dialog and clicks its OK through
// the window system once it is on screen; notes where the message came.
class ClosedWithOk : public MessagePresenter {
public:
    ClosedWithOk(morvaP& window, RecordingPresenter& recorder, QString shot)
        : m_window(window), m_recorder(recorder), m_shot(std::move(shot))
    {
        setMessagePresenter(this);
    }
    ~ClosedWithOk() override { setMessagePresenter(&m_recorder); }

    MessageAnswer present(QWidget* parent, const MessageRequest& request) override
    {
        m_recorder.present(parent, request);
        // The step's dialog is gone, and its loop left.
        progressGone = progressGone && m_window.findChildren<QProgressDialog*>().isEmpty();
        loopsLeft = loopsLeft && QThread::currentThread()->loopLevel() == loopLevel;
        for (const VolumeAnalysisDialog* d : m_window.findChildren<VolumeAnalysisDialog*>())
            analysisGone = analysisGone && !d->isVisible();
        QTimer click;
        click.setInterval(10);
        QObject::connect(&click, &QTimer::timeout, [this, &click] {
            auto* d = QApplication::activeModalWidget();
            if (!d || d->objectName() != "commonDialog" || !d->windowHandle() || !d->windowHandle()->isExposed())
                return;
            click.stop();
            text = d->findChild<QLabel*>("Message")->text();
            testsupport::saveShot(QGuiApplication::primaryScreen()->grabWindow(0), m_shot, "memory/after_step");
            const QPushButton* ok = d->findChild<QPushButton*>("buttonOK");
            QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, ok->mapTo(d, ok->rect().center()));
        });
        click.start();
        const MessageAnswer answer = defaultMessagePresenter().present(parent, request);
        closedByOk = closedByOk && answer.ok && !QApplication::activeModalWidget();
        ++closed;
        return answer;
    }

    int loopLevel = 0;
    bool progressGone = true;
    bool loopsLeft = true;
    bool analysisGone = true;
    bool closedByOk = true;
    int closed = 0;
    QString text;

private:
    morvaP& m_window;
    RecordingPresenter& m_recorder;
    QString m_shot;
};

enum class Step { Load, Slice, Analysis };

struct StepCase {
    const char* name;
    const char* message;
    Step step;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class MessageAfterStep : public WindowTestInChild<StepCase> {
protected:
    void runHere() override;
};

TEST_P(MessageAfterStep, ClosesWithOkAndTheWindowAnswers)
{
    runInChild();
}

void MessageAfterStep::runHere()
{
    const StepCase& c = GetParam();
    // The step's dialog shows at once: the failure comes under it.
    qputenv("PLOVA_PROGRESS_AT_ONCE", "1");
    const QString cube = writeCube(dir, "cube.stl", 20.0);
    std::vector<Box> boxes;
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j)
            boxes.push_back({{i * 0.5, j * 0.5, 0}, {i * 0.5 + 0.3, j * 0.5 + 0.3, 0.3}});
    const QString big = dir.filePath("boxes.stl");
    testsupport::writeFile(big, binaryStl(boxes));
    openShown();
    ASSERT_TRUE(loadQuietly(cube));
    // Sliced once before the cap: the threads are started and the plate's picture is on disk.
    ASSERT_TRUE(slice());
    window->setNormalViewerMode();
    presenter.messages.clear();

    // Holds the slice at its first layer, so the failure comes while it runs.
    std::unique_ptr<SliceHold> hold;
    if (c.step == Step::Slice)
        hold = std::make_unique<SliceHold>(1);
    std::unique_ptr<AddressSpaceCap> cap;
    bool ranOut = false;
    // In the step's own loop, under its dialog: the cap leaves less than a
    // frame needs, and the plate is drawn.
    QTimer underTheDialog;
    underTheDialog.setInterval(0);
    QObject::connect(&underTheDialog, &QTimer::timeout, [&] {
        if (!progressShown(*window) || (hold && !hold->holding()))
            return;
        underTheDialog.stop();
        cap = std::make_unique<AddressSpaceCap>(mappedBytes() + (rlim_t(8) << 20));
        ASSERT_TRUE(cap->set());
        viewerOf(*window)->repaint();
        ranOut = true;
        if (hold)
            hold->release();
    });

    ClosedWithOk shown(*window, presenter, QString::fromLatin1(c.name));
    shown.loopLevel = QThread::currentThread()->loopLevel();
    underTheDialog.start();
    switch (c.step) {
    case Step::Load:
        QMetaObject::invokeMethod(window.get(), [&] { loadQuietly(big); }, Qt::QueuedConnection);
        break;
    case Step::Slice:
        windowinput::clickThroughWindow(window->findChild<QPushButton*>("layerViewer"));
        break;
    case Step::Analysis:
        QMetaObject::invokeMethod(window->findChild<QAction*>("actionThickness_Overhang"), &QAction::trigger,
                                  Qt::QueuedConnection);
        break;
    }
    // The message's own end is what is waited for; the clock is a hang guard.
    QTRY_VERIFY_WITH_TIMEOUT(shown.closed > 0 && window->findChildren<QProgressDialog*>().isEmpty(), 120000);
    underTheDialog.stop();
    cap.reset();
    ASSERT_TRUE(ranOut) << "the step ended before its dialog showed";

    EXPECT_EQ(presenter.ids(), QStringList {c.message});
    EXPECT_TRUE(shown.progressGone) << "the message came with the step's dialog still up";
    EXPECT_TRUE(shown.loopsLeft) << "the message came inside the step's own loop";
    EXPECT_TRUE(shown.closedByOk) << "OK did not close the message";
    EXPECT_TRUE(shown.analysisGone) << "the message came with the analysis still open";
    EXPECT_TRUE(shown.text.startsWith(QCoreApplication::translate("morvaP", c.message).left(20)))
        << shown.text.toStdString();
    EXPECT_EQ(window->plate().volumes.size(), 1u);
    EXPECT_FALSE(window->analysisDialog());

    // The window answers: the next click slices the plate, and no second
    // message of the step comes meanwhile.
    hold.reset();
    presenter.messages.clear();
    ASSERT_FALSE(window->findChild<QPushButton*>("layerViewer")->isChecked());
    testing::internal::CaptureStdout();
    windowinput::clickThroughWindow(window->findChild<QPushButton*>("layerViewer"));
    QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QPushButton*>("layerViewer")->isChecked()
                                 && window->findChildren<QProgressDialog*>().isEmpty(),
                             120000);
    testing::internal::GetCapturedStdout();
    EXPECT_GT(layers(*window), 0);
    EXPECT_TRUE(presenter.messages.empty()) << presenter.ids().join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Steps, MessageAfterStep,
                         ::testing::Values(StepCase {"load", "MainMsg_LoadOutOfMemory", Step::Load},
                                           StepCase {"slice", "MainMsg_OutOfMemory", Step::Slice},
                                           StepCase {"analysis", "MainMsg_AnalysisOutOfMemory", Step::Analysis}),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

} // namespace
