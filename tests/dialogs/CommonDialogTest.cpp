// The message dialog under the test display: what each type shows, the
// answer flags, its keys, and a worker thread driving its progress window.
#include "common/WindowInput.h"
#include "dialogs/commonDialog.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include "GuiWait.h"
#include "WhenModal.h"
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>

namespace {

// What a user sees of a dialog at one moment, taken as a copy so that it can be checked after the
// dialog has closed.
struct Shown {
    QString icon; // object name of the icon or "progressBar"; empty for none
    bool ok, cancel, yes, no, spinner;
};

// isVisible() is false for children of a hidden dialog, so the dialog has to be up for this to
// report anything.
Shown shownBy(commonDialog& d)
{
    Shown s{};
    int icons = 0;
    for (QWidget* w : {static_cast<QWidget*>(d.ui.img_error), static_cast<QWidget*>(d.ui.img_alert),
                       static_cast<QWidget*>(d.ui.img_confirm), static_cast<QWidget*>(d.ui.img_info),
                       static_cast<QWidget*>(d.ui.progressBar)})
        if (w->isVisible()) {
            // The last visible one wins here; with two or more the name is replaced by "several",
            // so a leftover icon can't pass for the right one.
            s.icon = w->objectName();
            ++icons;
        }
    if (icons > 1)
        s.icon = "several";
    s.ok = d.ui.buttonOK->isVisible();
    s.cancel = d.ui.buttonCancel->isVisible();
    s.yes = d.ui.buttonYes->isVisible();
    s.no = d.ui.buttonNo->isVisible();
    // Both count: a visible but still indicator, or one that turns while hidden, is no spinner.
    s.spinner = d.ui.delay->isVisible() && d.indicator.isAnimated();
    return s;
}

// The arguments of one setDialogContents() call and the icon it should bring up.
struct ContentsCase {
    int type;
    bool ok, cancel, yes, no, delay;
    const char* icon;
};

class Contents : public ::testing::TestWithParam<ContentsCase> {};

TEST_P(Contents, ShowExactlyTheTypesIconTheButtonsAndTheSpinner)
{
    const ContentsCase c = GetParam();
    commonDialog d(nullptr);
    // A dialog that showed everything before must show only what this call asks.
    d.setDialogContents("first", 5, true, true, true, true, true);
    d.setDialogContents("A message", c.type, c.ok, c.cancel, c.yes, c.no, c.delay);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, 60000));
    const Shown s = shownBy(d);
    EXPECT_EQ(s.icon, QString(c.icon));
    EXPECT_EQ(s.ok, c.ok);
    EXPECT_EQ(s.cancel, c.cancel);
    EXPECT_EQ(s.yes, c.yes);
    EXPECT_EQ(s.no, c.no);
    EXPECT_EQ(s.spinner, c.delay);
    EXPECT_EQ(d.ui.Message->text(), "A message");
    EXPECT_FALSE(d.ui.checkBox->isVisible());
    if (c.type == 5) {
        // The bar starts from 0 on a refill too, since the first call above already used type 5.
        EXPECT_EQ(d.ui.progressBar->value(), 0);
    }
}

// Types 0, 6 and -1 show no icon. The two rows of type 2 differ in their buttons and spinner,
// which shows that these follow the flags and not the type.
INSTANTIATE_TEST_SUITE_P(Types, Contents,
                         ::testing::Values(ContentsCase{0, false, false, false, false, true, ""},
                                           ContentsCase{1, true, false, false, false, false, "img_info"},
                                           ContentsCase{2, true, false, false, false, false, "img_alert"},
                                           ContentsCase{3, true, false, false, false, false, "img_error"},
                                           ContentsCase{4, false, false, true, true, false, "img_confirm"},
                                           ContentsCase{5, false, true, false, false, false, "progressBar"},
                                           ContentsCase{6, true, true, true, true, false, ""},
                                           ContentsCase{-1, false, false, false, false, false, ""},
                                           ContentsCase{2, false, true, false, true, true, "img_alert"}));

TEST(CommonDialog, StartsWithoutAnswers)
{
    // Given just a parent, the constructor neither shows the dialog nor waits for an answer, yet
    // it is already modal.
    commonDialog d(nullptr);
    EXPECT_FALSE(d.isOkClicked());
    EXPECT_FALSE(d.isYesClicked());
    EXPECT_FALSE(d.isNoClicked());
    EXPECT_FALSE(d.isCheckboxChecked());
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(d.isModal());
    EXPECT_EQ(d.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(d.windowTitle(), "PLOVA");
    EXPECT_TRUE(d.ui.buttonYes->isDefault());
    EXPECT_EQ(d.indicator.animationDelay(), 100);
}

TEST(CommonDialog, SecondCallHidesTheFirstIconAndClearsTheAnswer)
{
    commonDialog d(nullptr);
    d.setDialogContents("one", 2);
    // The click stores the answer and closes the dialog; the next setDialogContents() has to
    // forget the one and undo the other.
    d.ui.buttonOK->click();
    EXPECT_TRUE(d.isOkClicked());
    EXPECT_FALSE(d.isVisible());
    d.setDialogContents("two", 4, false, false, true, true);
    EXPECT_FALSE(d.isOkClicked());
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.ui.img_alert->isVisible());
    EXPECT_TRUE(d.ui.img_confirm->isVisible());
}

TEST(CommonDialog, TwoArgumentFormShowsOnlyOk)
{
    commonDialog d(nullptr);
    // Called by name, so the two-argument signature is looked up in the meta-object at run time.
    // If it were not found, nothing would show and the OK check below would fail.
    QMetaObject::invokeMethod(&d, "setDialogContents", Q_ARG(QString, "done"), Q_ARG(int, 1));
    const Shown s = shownBy(d);
    EXPECT_TRUE(s.ok);
    EXPECT_FALSE(s.cancel || s.yes || s.no || s.spinner);
    EXPECT_EQ(s.icon, "img_info");
}

TEST(CommonDialog, EmptyMessageShowsTheWholeForm)
{
    Shown s{};
    bool boxHidden = false;
    // Set up before the dialog is built, because this constructor comes back when the dialog is
    // answered; the checks made while it is open have to run inside the callback.
    whenModal([&](commonDialog* d) {
        s = shownBy(*d);
        boxHidden = !d->ui.checkBox->isVisible();
        d->ui.buttonNo->click();
    });
    // The flags ask for OK alone, but with an empty message they have no effect: the four buttons
    // and the icons are expected together.
    commonDialog d(nullptr, QString(), 1, true, false, false, false, false);
    EXPECT_EQ(s.icon, "several");
    // The dialog is closed by now, so isVisible() would be false throughout. isHidden() still
    // tells whether a child was hidden on its own.
    for (auto* w : {d.ui.img_error, d.ui.img_alert, d.ui.img_confirm, d.ui.img_info})
        EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_FALSE(d.ui.progressBar->isHidden());
    EXPECT_TRUE(s.ok && s.cancel && s.yes && s.no);
    EXPECT_FALSE(s.spinner);
    EXPECT_TRUE(boxHidden);
    EXPECT_TRUE(d.isNoClicked());
    EXPECT_FALSE(d.isOkClicked() || d.isYesClicked());
}

TEST(CommonDialog, CheckBoxTickedThenHiddenReadsTicked)
{
    commonDialog d(nullptr);
    d.setCheckbox(true, "Do not show again", true);
    d.setDialogContents("warning", 2);
    EXPECT_TRUE(d.ui.checkBox->isVisible());
    EXPECT_TRUE(d.isCheckboxChecked());
    // Hiding the box unticks the widget, but the dialog's answer keeps the last tick. The two are
    // checked apart for that reason.
    d.setCheckbox(false);
    EXPECT_FALSE(d.ui.checkBox->isVisible());
    EXPECT_FALSE(d.ui.checkBox->isChecked());
    EXPECT_TRUE(d.isCheckboxChecked());

    // A click on the box is remembered and survives a refill.
    d.setCheckbox(true, "box", false);
    d.ui.checkBox->click();
    EXPECT_TRUE(d.isCheckboxChecked());
    d.setDialogContents("again", 1);
    EXPECT_TRUE(d.isCheckboxChecked());
    d.ui.checkBox->click();
    EXPECT_FALSE(d.isCheckboxChecked());
}

TEST(CommonDialog, EscapeAndReturnDoNothing)
{
    // 1 means the dialog was still open after the keys, -1 that a key closed it, and 0 that the
    // check didn't run.
    int rounds = 0;
    whenModal([&](commonDialog* d) {
        for (Qt::Key k : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
            windowinput::keyThroughWindow(d, k);
        // The 50 ms give the keys time to take effect before the look. The click on OK then ends
        // the wait in the constructor.
        QTimer::singleShot(50, [d, &rounds] {
            rounds = d->isVisible() ? 1 : -1;
            d->ui.buttonOK->click();
        });
    });
    // A question that offers Cancel too: Escape is no answer to it.
    commonDialog d(nullptr, "Press keys", 4, true, true, true, true, false);
    EXPECT_EQ(rounds, 1);
    EXPECT_TRUE(d.isOkClicked());
    EXPECT_FALSE(d.isYesClicked() || d.isNoClicked());
    // A button that can't take the focus can't be pressed by Space or Return.
    for (auto* b : {d.ui.buttonOK, d.ui.buttonCancel, d.ui.buttonYes, d.ui.buttonNo})
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
}

TEST(CommonDialog, ProgressShowsHalfAtOnce)
{
    commonDialog d(nullptr);
    d.resize(400, 160);
    d.setDialogContents("Sending", 5, false, true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, 60000));
    d.setProgressValue(50);
    EXPECT_EQ(d.ui.progressBar->value(), 50);
    // The bar is drawn filled on its left half only.
    const QImage img = d.ui.progressBar->grab().toImage();
    const int y = img.height() / 2;
    const QColor left = img.pixelColor(img.width() / 4, y);
    const QColor right = img.pixelColor(img.width() * 3 / 4, y);
    EXPECT_NE(left, right);
    d.setProgressValue(100);
    const QImage full = d.ui.progressBar->grab().toImage();
    // At 100 the right-hand point has to take on the filled colour sampled before.
    EXPECT_EQ(full.pixelColor(full.width() * 3 / 4, y), left);
}

TEST(CommonDialog, EightArgumentFormReturnsOnYes)
{
    // The click comes from a timer while the constructor below is still waiting for its answer.
    whenModal([](commonDialog* d) { QTimer::singleShot(20, d->ui.buttonYes, &QPushButton::click); });
    commonDialog d(nullptr, "Replace the model?", 4, false, false, true, true, false);
    EXPECT_TRUE(d.isYesClicked());
    EXPECT_FALSE(d.isNoClicked() || d.isOkClicked());
}

TEST(CommonDialog, CloseButtonSetsNoFlag)
{
    bool sawSignal = false;
    whenModal([&](commonDialog* d) {
        // Four signals are watched because a close from the frame is to count as no answer here:
        // the dialog offers OK but no Cancel. Where Cancel is offered, the same close means
        // Cancel, as the worker tests below check.
        for (auto sig : {&commonDialog::clickOkSig, &commonDialog::clickCancelSig, &commonDialog::clickYesSig,
                         &commonDialog::clickNoSig})
            QObject::connect(d, sig, [&] { sawSignal = true; });
        QTimer::singleShot(20, d, &QWidget::close);
    });
    commonDialog d(nullptr, "Model is too big", 2, true, false, false, false, false);
    EXPECT_FALSE(d.isOkClicked() || d.isYesClicked() || d.isNoClicked());
    EXPECT_FALSE(sawSignal);
}

// The print thread's side of the progress window: it only emits.
class Job : public QObject {
    Q_OBJECT
public:
    // Counted on the worker thread and read from the test's thread, hence atomic.
    std::atomic<int> cancels{0};
signals:
    // The parameters match setDialogContents() one for one, so the signal connects straight to it.
    void contents(QString text, int type, bool ok, bool cancel, bool yes, bool no, bool delay);
    void progress(int value);
    void finished();
public slots:
    void prepare() { emit contents("Preparing", 0, false, false, false, false, true); }
    // 0 brings up the bar with its Cancel button; other values move it, so 0 has to come first.
    void send(int value)
    {
        if (value == 0)
            emit contents("Sending", 5, false, true, false, false, false);
        else
            emit progress(value);
    }
    void done() { emit contents("Printed", 1, true, false, false, false, false); }
    void end() { emit finished(); }
    void cancel() { ++cancels; }
};

// Ties a job to its dialog as a window would. Job and dialog live on different threads, so Qt
// queues these signals: the dialog's slots run on the GUI thread and cancel() on the worker's.
struct ProgressWindow {
    explicit ProgressWindow(Job& job)
    {
        window.resize(600, 400);
        window.show();
        d = new commonDialog(&window);
        // Closing deletes the dialog, which turns the QPointer null; the tests wait for that to
        // know it is gone.
        d->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(&job, &Job::contents, d.data(), &commonDialog::setDialogContents);
        QObject::connect(&job, &Job::progress, d.data(), &commonDialog::setProgressValue);
        QObject::connect(&job, &Job::finished, d.data(), &QWidget::close);
        QObject::connect(d.data(), &commonDialog::clickCancelSig, &job, &Job::cancel);
    }
    QWidget window;
    QPointer<commonDialog> d;
};

class WorkerThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        // From here on the job's slots run in the worker's event loop. It is moved before the
        // thread starts, and calls made meanwhile wait in its queue.
        job.moveToThread(&thread);
        thread.start();
    }
    void TearDown() override
    {
        // The thread has to be over before the fixture's members are destroyed: a QThread must not
        // be destroyed while running, and the job may still be in a slot.
        thread.quit();
        thread.wait();
    }
    // Spinner while preparing, then the bar with Cancel at 33, 66 and 100.
    void prepareAndSend(commonDialog* d)
    {
        // The call is queued to the worker and its signal queued back, so the result is waited for
        // and not checked straight away.
        QMetaObject::invokeMethod(&job, "prepare");
        WAIT_TRUE(d->isVisible());
        WAIT_TRUE(d->indicator.isAnimated());
        EXPECT_EQ(shownBy(*d).icon, "");
        EXPECT_FALSE(d->ui.buttonOK->isVisible() || d->ui.buttonCancel->isVisible());

        QMetaObject::invokeMethod(&job, "send", Q_ARG(int, 0));
        WAIT_TRUE(d->ui.progressBar->isVisible());
        // The step from preparing to sending has to stop the spinner as well as show the bar.
        EXPECT_FALSE(d->indicator.isAnimated());
        for (int v : {33, 66, 100}) {
            QMetaObject::invokeMethod(&job, "send", Q_ARG(int, v));
            WAIT_EQ(d->ui.progressBar->value(), v);
            EXPECT_TRUE(d->ui.buttonCancel->isVisible());
            EXPECT_EQ(shownBy(*d).icon, "progressBar");
        }
    }
    QThread thread;
    Job job;
};

TEST_F(WorkerThread, RunsToTheOutcomeAndItsCloseDeletesTheDialog)
{
    ProgressWindow w(job);
    prepareAndSend(w.d);
    // The outcome replaces the bar in the same dialog, which stays open until the job's end closes
    // it.
    QMetaObject::invokeMethod(&job, "done");
    WAIT_EQ(shownBy(*w.d).icon, QString("img_info"));
    EXPECT_TRUE(w.d->ui.buttonOK->isVisible());
    EXPECT_FALSE(w.d->ui.buttonCancel->isVisible());
    EXPECT_TRUE(w.d->isVisible());

    QMetaObject::invokeMethod(&job, "end");
    WAIT_TRUE(w.d.isNull());
    // A close that comes from the job must not be reported back to it as a Cancel.
    EXPECT_EQ(job.cancels.load(), 0);
}

// Cancel, Escape and the frame's close button on the window while it offers
// Cancel, as a user gives them: the worker hears Cancel once.
struct StopWay {
    const char* name;
    std::function<void(commonDialog*)> stop;
};

class WorkerThreadStop : public WorkerThread, public ::testing::WithParamInterface<StopWay> {};

TEST_P(WorkerThreadStop, CancelReachesTheWorkerOnce)
{
    ProgressWindow w(job);
    prepareAndSend(w.d);
    GetParam().stop(w.d);
    // The count rises on the worker after a queued signal, so it is waited for.
    WAIT_EQ(job.cancels.load(), 1);
    // Cancel closed the window, and closing deletes it; a late close from the job is harmless.
    WAIT_TRUE(w.d.isNull());
    QMetaObject::invokeMethod(&job, "end");
    // Leaves time for a second Cancel to arrive, so that the count of 1 below means something. Qt
    // dropped the job's connections to the dialog when it was deleted.
    QTest::qWait(50);
    EXPECT_EQ(job.cancels.load(), 1);
}

// The three ways differ in their route: a mouse click and a key given to the Qt window, and a
// close request that travels through the X server.
INSTANTIATE_TEST_SUITE_P(
    Ways, WorkerThreadStop,
    ::testing::Values(StopWay{"CancelClicked", [](commonDialog* d) { windowinput::clickThroughWindow(d->ui.buttonCancel); }},
                      StopWay{"EscapePressed", [](commonDialog* d) { windowinput::keyThroughWindow(d, Qt::Key_Escape); }},
                      StopWay{"FrameClosed", [](commonDialog* d) { windowinput::closeThroughWindowSystem(d); }}),
    [](const auto& info) { return std::string(info.param.name); });

// While the job prepares, the spinner's Cancel takes Escape as well.
TEST_F(WorkerThread, EscapeWhilePreparingWithCancelIsCancel)
{
    ProgressWindow w(job);
    // Filled in directly on the GUI thread, since prepare() offers no Cancel. The dialog is
    // therefore visible at once, with no wait.
    w.d->setDialogContents("Preparing", 0, false, true, false, false, true);
    ASSERT_TRUE(w.d->isVisible());
    windowinput::keyThroughWindow(w.d, Qt::Key_Escape);
    // Escape has to close and delete the dialog as well as reach the worker; the two arrive on
    // different threads and are waited for separately.
    WAIT_TRUE(w.d.isNull());
    WAIT_EQ(job.cancels.load(), 1);
}

} // namespace

#include "CommonDialogTest.moc"
