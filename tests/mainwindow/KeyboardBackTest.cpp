// Where the keyboard is after a dialog or a stage ends, and which model a
// load leaves selected: the user clicks and presses through XTest, and each
// key goes wherever the X server has the keyboard then, the pointer beside
// the window, so a key left on the root window reaches no window of ours.
// Run with no window manager and under openbox (keyboard_back.cmake).
#include "LoadingFixtures.h"
#include "SliceHold.h"
#include "WindowFixture.h"
#include "harness/common/FormPart.h"
#include "common/Shots.h"
#include "common/WindowInput.h"
#include "common/XMark.h"
#include "viewer/VboVolume.h"
#include "viewer/Viewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <functional>
#include <string>

using namespace windowtest;
using namespace loadingfixture;

namespace {

class KeyboardBack : public ShownModelTest {
protected:
    void SetUp() override
    {
        ShownModelTest::SetUp();
        open();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 60000));
    }
    void TearDown() override
    {
        windowtest::setLoadHold({});
        setMessagePresenter(&presenter);
        ShownModelTest::TearDown();
    }

    // A cube of `edge` mm loaded as a file; it is placed last.
    void loadCube(const char* name, double edge) { ASSERT_TRUE(loadQuietly(writeCube(dir, name, edge))); }
    double edge(int i) const { return double(part<Viewer>(*window, "viewer")->getVolume(i)->calc_size().x()); }
    int selected() const { return part<Viewer>(*window, "viewer")->getSelectedVolumeIndex(); }

    // `widget` clicked through the X server; returns once what the click
    // started (a dialog, a load, a slice) has ended. `during` runs every few
    // milliseconds meanwhile, from inside the click's own loops, until it
    // answers true; a minute without is only a guard against a hang, which
    // closes the dialog the user never got to. The guard watches on after
    // an answer: a dialog still open a minute later (an answer that never
    // reached it, or one the click opened after the guard gave up) holds its
    // loop and this wait with it, so it is closed and the row fails.
    void clickAndAct(QWidget* widget, const std::function<bool()>& during)
    {
        bool done = false, gaveUp = false, stayed = false;
        qint64 doneAt = 0;
        std::string what;
        QElapsedTimer guard;
        guard.start();
        QTimer act;
        QObject::connect(&act, &QTimer::timeout, [&] {
            if (!done) {
                done = during();
                if (!done && guard.elapsed() > 60000)
                    done = gaveUp = true;
                if (!done)
                    return;
                doneAt = guard.elapsed();
                const QWidget* active = QApplication::activeWindow();
                what = std::string("Qt's active window: ") + (active ? active->metaObject()->className() : "none");
            }
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || (!gaveUp && guard.elapsed() - doneAt < 60000))
                return;
            if (!gaveUp && !stayed)
                what = std::string("a ") + modal->metaObject()->className() + " stayed open after the answer";
            stayed = !gaveUp;
            modal->close();
        });
        act.start(5);
        // The click is handled inside one turn of this wait and returns when
        // its work has ended; the wait looks between turns.
        testing::internal::CaptureStdout();
        windowinput::clickThroughXServer(widget);
        const bool ended = QTest::qWaitFor([&done] { return done; }, 120000);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ended) << "the click was never handled";
        ASSERT_FALSE(gaveUp) << "the user never got to act; " << what;
        ASSERT_FALSE(stayed) << what;
    }

    // The shown window of ours that the X server gives the keyboard to, when
    // it is a `T`. A key for it waits for Qt to know it too: Qt hands a key
    // to the window it takes for active, and drops it under a modal dialog.
    template <class T>
    static T* withKeyboard(bool forKeys)
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* found = qobject_cast<T*>(top);
            if (found && windowinput::hasKeyboardInXServer(found)
                && (!forKeys || QApplication::activeWindow() == found))
                return found;
        }
        return nullptr;
    }

    // The Open dialog through the Load button: `path` chosen with Return,
    // or Escape pressed when it is empty.
    void openThroughLoad(const QString& path)
    {
        clickAndAct(part<QPushButton>(*window, "loadIcon"), [&] {
            auto* files = withKeyboard<QFileDialog>(true);
            if (!files)
                return false;
            if (!path.isEmpty())
                chooseFile(files, path);
            windowinput::keyThroughXServer(path.isEmpty() ? Qt::Key_Escape : Qt::Key_Return);
            return true;
        });
    }

    // `key` pressed wherever the X server has the keyboard, the pointer
    // beside the window; returns once the window has had the key, if it
    // came to us at all.
    void press(Qt::Key key)
    {
        const QRect frame = window->frameGeometry();
        const QRect screen = window->screen()->geometry();
        const QPoint beside(screen.right() - 5, screen.bottom() - 5);
        ASSERT_FALSE(frame.contains(beside)) << "the window leaves no room beside it for the pointer";
        windowinput::movePointerThroughXServer(beside);
        windowinput::MarkSeen mark;
        windowinput::keyThroughXServer(key);
        mark.send(window.get());
        ASSERT_TRUE(QTest::qWaitFor([&mark] { return mark.seen; }, 60000)) << "the window never got the mark";
    }

    // Delete acts on the model selected, of two; the other stays.
    void expectDeleteTakesTheSelected()
    {
        ASSERT_EQ(count(), 2);
        const int chosen = selected();
        ASSERT_TRUE(chosen == 0 || chosen == 1) << "no model selected";
        const double kept = edge(1 - chosen);
        ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Delete));
        ASSERT_EQ(count(), 1) << "Delete did not reach the view";
        EXPECT_NEAR(edge(0), kept, 0.01) << "Delete took the model that was not selected";
    }
};

// A model loaded after a slice is the one selected: Delete takes it, not the first.
TEST_F(KeyboardBack, DeleteAfterALoadOverASliceTakesTheModelLoaded)
{
    loadCube("first.stl", 20.0);
    // The button counts as checked from the click on, through the slice.
    clickAndAct(part<QPushButton>(*window, "layerViewer"), [&] { return window->isLayerViewerMode(); });
    ASSERT_TRUE(window->isLayerViewerMode()) << "the slice did not end in the layer view";

    openThroughLoad(writeCube(dir, "second.stl", 12.0));
    EXPECT_TRUE(window->isNormalViewerMode());
    EXPECT_EQ(selected(), 1) << "the model placed last is not the one selected";
    ASSERT_NO_FATAL_FAILURE(expectDeleteTakesTheSelected());
    EXPECT_NEAR(edge(0), 20.0, 0.01);
    EXPECT_TRUE(testsupport::saveShot(window->grab(), QStringLiteral("after-delete"), "keyboard-back"));
}

TEST_F(KeyboardBack, DeleteAfterTheOpenDialogCancelled)
{
    loadCube("first.stl", 20.0);
    loadCube("second.stl", 12.0);
    openThroughLoad(QString());
    ASSERT_NO_FATAL_FAILURE(expectDeleteTakesTheSelected());
}

// Escape in the read's progress dialog, shown by its own timer with the
// keyboard; the read is held until then.
TEST_F(KeyboardBack, DeleteAfterALoadCancelledWithEscape)
{
    loadCube("first.stl", 20.0);
    loadCube("second.stl", 12.0);
    const QString many = objects(dir, 20);
    const OwnPace pace;
    bool sent = false;
    QElapsedTimer guard; // only against a hang
    guard.start();
    windowtest::setLoadHold([&] {
        if (!sent && withKeyboard<QProgressDialog>(true)) {
            sent = true;
            windowinput::keyThroughXServer(Qt::Key_Escape);
        }
        return guard.elapsed() < 60000;
    });
    openThroughLoad(many);
    windowtest::setLoadHold({});
    ASSERT_TRUE(sent) << "the read's dialog never had the keyboard";
    ASSERT_NO_FATAL_FAILURE(expectDeleteTakesTheSelected());
}

// A slice whose dialog showed and had the keyboard (held until then): the
// arrow keys step the layers at once.
TEST_F(KeyboardBack, ArrowKeysAfterASlice)
{
    loadCube("first.stl", 20.0);
    SliceHold hold(1);
    bool dialogHadKeyboard = false;
    clickAndAct(part<QPushButton>(*window, "layerViewer"), [&] {
        if (hold.holding() && withKeyboard<QProgressDialog>(false)) {
            dialogHadKeyboard = true;
            hold.release();
        }
        return dialogHadKeyboard;
    });
    hold.release();
    EXPECT_TRUE(dialogHadKeyboard);
    ASSERT_TRUE(window->isLayerViewerMode()) << "the slice did not end in the layer view";
    auto* layers = part<QSlider>(*window, "layerSlider");
    const int top = layers->value();
    ASSERT_GT(top, 1);
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Down));
    EXPECT_EQ(layers->value(), top - 1) << "the arrow key did not reach the view";
}

// The support-edit mode refused for a model beyond the plate, in the
// program's own box, answered with a click on OK once the box stands on the
// screen, as a user clicks once it shows: a window manager need not give a
// new box the keyboard. Without one the box takes it, and the X server
// leaves it on the root window as the box goes.
TEST_F(KeyboardBack, DeleteAfterARefusalBox)
{
    loadCube("first.stl", 20.0);
    loadCube("beyond.stl", 12.0);
    // The model placed last moved off the plate, as a user drags it.
    auto* viewer = part<Viewer>(*window, "viewer");
    viewer->getVolume(1)->getFrame().setPosition(qglviewer::Vec(900.0, 900.0, 0.0));
    viewer->checkVolumeRange(viewer->getVolume(1));
    ASSERT_TRUE(model(1).vbo->isOutOfRange());
    setMessagePresenter(nullptr);
    bool answered = false;
    clickAndAct(part<QPushButton>(*window, "editViewer"), [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box || box->objectName() != QLatin1String("commonDialog") || !windowinput::standsOnScreen(box))
            return false;
        answered = true;
        // Through the box's window: a window manager may still be moving it
        // to its place, and a click at the place Qt knows would miss.
        windowinput::clickThroughWindow(box->findChild<QPushButton*>(QStringLiteral("buttonOK")));
        return true;
    });
    setMessagePresenter(&presenter);
    ASSERT_TRUE(answered);
    EXPECT_TRUE(window->isNormalViewerMode());
    ASSERT_NO_FATAL_FAILURE(expectDeleteTakesTheSelected());
}

} // namespace
