// A user's keys, clicks and drops while the window loads a model file, sent
// as the X server delivers a user's: through XTest, so the keyboard is where
// the server's focus and pointer put it. The read is held by the window until
// the test's input has come, so the input lands in the load however fast the
// machine reads.
#include "LoadingFixtures.h"
#include "WindowFixture.h"
#include "harness/common/AttributeTag.h"
#include "harness/common/FormPart.h"
#include "common/Shots.h"
#include "common/WindowInput.h"
#include "common/XMark.h"
#include "dialogs/IconDialog.h"
#include "viewer/VboVolume.h"
#include "viewer/Viewer.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

using namespace windowtest;
using namespace loadingfixture;

namespace {

// A user at the X server: the pointer moved, keys and the left button
// pressed through XTest, as the server routes a real device's input. A
// message of our own follows on request: once the window has seen it, it has
// had the input before it too. Usable from any one thread at a time.
class XUser {
public:
    XUser()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection)) {
            ADD_FAILURE() << "no X server for the user's input";
            return;
        }
        const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(m_connection, &xcb_test_id);
        if (!xtest || !xtest->present)
            ADD_FAILURE() << "the X server has no XTest";
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_markType = windowinput::markType(m_connection);
    }
    ~XUser() { xcb_disconnect(m_connection); }
    XUser(const XUser&) = delete;
    XUser& operator=(const XUser&) = delete;

    void movePointer(const QPoint& global)
    {
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(global.x()),
                            int16_t(global.y()), 0);
        sync();
    }
    void pressKey(xcb_keysym_t keysym)
    {
        const xcb_keycode_t code = windowinput::keycodeOf(m_connection, keysym);
        if (!code) {
            ADD_FAILURE() << "the X server has no key for the keysym " << keysym;
            return;
        }
        xcb_test_fake_input(m_connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }
    void click()
    {
        xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }
    // Our own message to `window`, behind the input sent before it.
    void mark(xcb_window_t window)
    {
        windowinput::sendMark(m_connection, window, m_markType);
    }
    // The keyboard given to `window`, as a window manager gives it to the
    // window the user clicks.
    void giveKeyboard(xcb_window_t window)
    {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        sync();
    }
    // The window the X server gives the keyboard to now.
    xcb_window_t focus()
    {
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        const xcb_window_t window = reply ? reply->focus : xcb_window_t(XCB_NONE);
        std::free(reply);
        return window;
    }
    xcb_window_t root() const { return m_root; }
    xcb_atom_t markType() const { return m_markType; }

private:
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_atom_t m_markType = XCB_ATOM_NONE;
};

constexpr xcb_keysym_t kEscape = 0xff1b;

// Escape pressed by a user of its own at a moment to come, from a thread of
// its own so the window's thread is free meanwhile, then our mark behind it
// to the window: what the X server gave the keyboard to at the key is noted.
class DelayedEscape {
public:
    ~DelayedEscape() { join(); }

    // `waitForKeyboard`: the key waits while the keyboard rests on the root
    // window (ten seconds at most; a key sent then is lost, as a user's).
    void start(std::chrono::milliseconds delay, xcb_window_t window, bool waitForKeyboard)
    {
        const auto at = std::chrono::steady_clock::now() + delay;
        m_thread = std::thread([this, at, window, waitForKeyboard] {
            XUser key;
            std::this_thread::sleep_until(at);
            const auto due = std::chrono::steady_clock::now();
            if (waitForKeyboard) {
                const auto until = due + std::chrono::seconds(10);
                while (key.focus() == key.root() && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            waitedMs = int(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - due).count());
            focusAtKey = key.focus();
            key.pressKey(kEscape);
            sent = true;
            key.mark(window);
        });
    }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    std::atomic<bool> sent {false};
    std::atomic<xcb_window_t> focusAtKey {XCB_NONE};
    std::atomic<int> waitedMs {0}; // past its moment, waiting for the keyboard

private:
    std::thread m_thread;
};

// One start tag of 200,000 attributes, then a cube: the parser checks the
// attributes against each other in one call of minutes.
QString attributeTag(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("tag.amf"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    testsupport::writeAttributeTagHead(f, 200000);
    const std::string body = amf({{{0, 0, 0}, {20, 20, 20}}});
    f.write(">\n");
    const size_t objects = body.find("  <object");
    f.write(body.data() + objects, qint64(body.size() - objects));
    return path;
}

QString threeThousand(const QTemporaryDir& dir) { return objects(dir, 3000); }

enum class Pointer { OverThePlate, OffTheWindow };

class LoadInput : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        openShown();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 60000));
        ASSERT_TRUE(loadQuietly(writeCube(dir, "kept.stl", 20.0)));
        kept = position(0);
    }
    void TearDown() override
    {
        setLoadHold({});
        WindowTest::TearDown();
    }
    QProgressDialog* shownProgress() const
    {
        for (QProgressDialog* dialog : window->findChildren<QProgressDialog*>())
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }
    // The pointer over the plate, or beside the window where no window of
    // ours is.
    void putPointer(XUser& user, Pointer pointer)
    {
        auto* viewer = part<Viewer>(*window, "viewer");
        QPoint at = viewer->mapToGlobal(viewer->rect().center());
        if (pointer == Pointer::OffTheWindow) {
            const QRect frame = window->frameGeometry();
            const QRect screen = window->screen()->geometry();
            ASSERT_TRUE(frame.right() + 20 < screen.right() || frame.bottom() + 20 < screen.bottom())
                << "the window leaves no room beside it for the pointer";
            at = frame.right() + 20 < screen.right() ? QPoint(frame.right() + 10, frame.center().y())
                                                     : QPoint(frame.center().x(), frame.bottom() + 10);
        }
        user.movePointer(at);
    }
    // The plate as it was before the load, and nothing said.
    void expectPlateKept()
    {
        ASSERT_EQ(count(), 1) << "the load was not cancelled";
        EXPECT_EQ(model(0).faces.size(), 12u);
        EXPECT_EQ(position(0), kept);
        EXPECT_TRUE(presenter.messages.empty()) << presenter.ids().join(' ').toStdString();
        EXPECT_EQ(shownProgress(), nullptr);
    }

    QTemporaryDir dir;
    QVector3D kept;
};

// ---- Escape after the Open dialog has closed

struct EscapeCase {
    const char* name;
    QString (*file)(const QTemporaryDir& dir);
    int delayMs; // after the Open dialog closed
    Pointer pointer;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class EscapeAfterOpen : public LoadInput, public ::testing::WithParamInterface<EscapeCase> {};

// Load clicked, the file chosen in the Open dialog and Return pressed there;
// Escape at a delay after the dialog has closed, wherever the X server gives
// the keyboard then (the window manager-less server leaves it on the root
// window, and the key goes to the window under the pointer). The read counts
// as running until the key has reached the window.
TEST_P(EscapeAfterOpen, CancelsTheLoadAndKeepsThePlate)
{
    const EscapeCase& c = GetParam();
    const QString path = c.file(dir);
    const OwnPace pace;
    XUser user;
    windowinput::MarkSeen mark(user.markType());
    setLoadHold([&mark] { return !mark.seen; });

    ASSERT_NO_FATAL_FAILURE(putPointer(user, c.pointer));

    const xcb_window_t windowId = xcb_window_t(window->winId());
    DelayedEscape escape;
    bool answered = false;
    QTimer open;
    QObject::connect(&open, &QTimer::timeout, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (answered || !files || !files->isVisible())
            return;
        answered = true;
        chooseFile(files, path);
        // The delay runs from the dialog's going, on a thread of the user's own.
        struct Gone : QObject {
            std::function<void()> gone;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Hide && gone) {
                    gone();
                    gone = {};
                }
                return false;
            }
        };
        auto* gone = new Gone;
        gone->setParent(files);
        // Off the window the key reaches us only once the keyboard is the
        // window's again: waited for, so the row does not hang on how soon
        // the window's thread gets to it.
        gone->gone = [&] {
            escape.start(std::chrono::milliseconds(c.delayMs), windowId, c.pointer == Pointer::OffTheWindow);
        };
        files->installEventFilter(gone);
        windowinput::keyThroughWindow(files, Qt::Key_Return);
    });
    open.start(10);
    testing::internal::CaptureStdout();
    windowinput::clickThroughWindow(part<QPushButton>(*window, "loadIcon"));
    testing::internal::GetCapturedStdout();
    open.stop();
    escape.join();

    ASSERT_TRUE(answered) << "no Open dialog";
    ASSERT_TRUE(escape.sent) << "the key was never sent";
    EXPECT_TRUE(QTest::qWaitFor([&mark] { return mark.seen; }, 60000)) << "the key never came";
    const xcb_window_t focus = escape.focusAtKey;
    std::printf("%s: the keyboard at the key was %s (key %d ms past its time)\n", c.name,
                focus == windowId ? "the window's" : focus == user.root() ? "the root window's" : "elsewhere",
                escape.waitedMs.load());
    expectPlateKept();
}

INSTANTIATE_TEST_SUITE_P(
    Delays, EscapeAfterOpen,
    ::testing::Values(EscapeCase {"objects50ms", threeThousand, 50, Pointer::OverThePlate},
                      EscapeCase {"objects100ms", threeThousand, 100, Pointer::OverThePlate},
                      EscapeCase {"objects200ms", threeThousand, 200, Pointer::OverThePlate},
                      EscapeCase {"objects300ms", threeThousand, 300, Pointer::OverThePlate},
                      EscapeCase {"objects50msPointerOff", threeThousand, 50, Pointer::OffTheWindow},
                      EscapeCase {"objects300msPointerOff", threeThousand, 300, Pointer::OffTheWindow},
                      // The tag's reads are abandoned, not waited for: each
                      // goes on in the background for minutes, and a later
                      // read queues behind them. Their rows run in a program
                      // of their own (load_input.cmake).
                      EscapeCase {"tag50ms", attributeTag, 50, Pointer::OverThePlate},
                      EscapeCase {"tag100ms", attributeTag, 100, Pointer::OverThePlate},
                      EscapeCase {"tag200ms", attributeTag, 200, Pointer::OverThePlate},
                      EscapeCase {"tag300ms", attributeTag, 300, Pointer::OverThePlate}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

// ---- Escape as the read hands over to placing

struct HandOverCase {
    const char* name;
    int delayMs; // after the read ended
    Pointer pointer;
};

void PrintTo(const HandOverCase& c, std::ostream* os) { *os << c.name; }

class EscapeAfterRead : public LoadInput, public ::testing::WithParamInterface<HandOverCase> {};

// The read's dialog up with the keyboard (the read is held at its end until
// it is), then the read ends and its dialog goes: without a window manager
// the server leaves the keyboard on the root window, and a key there goes to
// the window under the pointer, if any. Escape at a delay after the read's
// end, from a thread of the user's own; placing is held at its first model
// until the key has come.
TEST_P(EscapeAfterRead, CancelsTheLoadAndKeepsThePlate)
{
    const HandOverCase& c = GetParam();
    const QString path = objects(dir, 20);
    const OwnPace pace;
    XUser user;
    windowinput::MarkSeen mark(user.markType());
    ASSERT_NO_FATAL_FAILURE(putPointer(user, c.pointer));
    const xcb_window_t windowId = xcb_window_t(window->winId());
    // Only a guard against a hang.
    QElapsedTimer guard;
    guard.start();
    const auto guarding = [&guard] { return guard.elapsed() < 60000; };
    bool readEnded = false, dialogHadKeyboard = false;
    DelayedEscape escape;
    setLoadHold([&] {
        if (readEnded)
            return !mark.seen && guarding();
        QProgressDialog* progress = shownProgress();
        dialogHadKeyboard = progress && user.focus() == xcb_window_t(progress->winId());
        if (!dialogHadKeyboard && guarding())
            return true;
        // The read ends as this returns.
        readEnded = true;
        escape.start(std::chrono::milliseconds(c.delayMs), windowId, false);
        return false;
    });
    const bool loaded = loadQuietly(path);
    escape.join();
    setLoadHold({});

    ASSERT_TRUE(readEnded);
    EXPECT_TRUE(dialogHadKeyboard) << "the read's dialog never had the keyboard";
    ASSERT_TRUE(escape.sent) << "the key was never sent";
    EXPECT_TRUE(QTest::qWaitFor([&mark] { return mark.seen; }, 60000)) << "the key never came";
    const xcb_window_t focus = escape.focusAtKey;
    std::printf("%s: the keyboard at the key was %s\n", c.name,
                focus == windowId ? "the window's" : focus == user.root() ? "the root window's" : "elsewhere");
    EXPECT_FALSE(loaded) << "the models were placed";
    expectPlateKept();
}

INSTANTIATE_TEST_SUITE_P(Delays, EscapeAfterRead,
                         ::testing::Values(HandOverCase {"at0ms", 0, Pointer::OverThePlate},
                                           HandOverCase {"at50ms", 50, Pointer::OverThePlate},
                                           HandOverCase {"at100ms", 100, Pointer::OverThePlate},
                                           HandOverCase {"at200ms", 200, Pointer::OverThePlate},
                                           HandOverCase {"at0msPointerOff", 0, Pointer::OffTheWindow},
                                           HandOverCase {"at50msPointerOff", 50, Pointer::OffTheWindow},
                                           HandOverCase {"at100msPointerOff", 100, Pointer::OffTheWindow},
                                           HandOverCase {"at200msPointerOff", 200, Pointer::OffTheWindow}),
                         [](const ::testing::TestParamInfo<HandOverCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- Escape beside a stage's dialog

enum class Stage { Read, Placing };

void PrintTo(Stage stage, std::ostream* os) { *os << (stage == Stage::Read ? "read" : "placing"); }

// A load of 20 objects held in one stage, its dialog up by its own timer,
// while the user acts on it through the X server.
class HeldInStage : public LoadInput, public ::testing::WithParamInterface<Stage> {
protected:
    // Holds the load in the row's stage while `hold` says so, a minute at
    // most (only a guard against a hang); whether the models were placed.
    bool loadHeld(const std::function<bool()>& hold)
    {
        const Stage stage = GetParam();
        const QString path = objects(dir, 20);
        QElapsedTimer guard;
        guard.start();
        setLoadHold([&] {
            // Placing has placed its first model when it first asks.
            if ((stage == Stage::Placing) != (count() > 1))
                return false;
            return hold() && guard.elapsed() < 60000;
        });
        const bool loaded = loadQuietly(path);
        setLoadHold({});
        return loaded;
    }
    // The stage's dialog once it shows with the keyboard, else null.
    QProgressDialog* dialogWithKeyboard(XUser& user) const
    {
        QProgressDialog* progress = shownProgress();
        return progress && user.focus() == xcb_window_t(progress->winId()) ? progress : nullptr;
    }

    const OwnPace pace;
};

using EscapeBesideTheDialog = HeldInStage;

// A stage's dialog is up with the keyboard, and the keyboard goes to the
// root window (the server's when no window has it): a key then goes to the
// window under the pointer, the plate. Once Qt has seen that no window of
// ours is active, it drops a key to a window under the modal dialog, before
// any filter and its shortcuts, and Escape comes then. The stage is held
// until the key has come.
TEST_P(EscapeBesideTheDialog, CancelsTheLoadAndKeepsThePlate)
{
    XUser user;
    windowinput::MarkSeen mark(user.markType());
    ASSERT_NO_FATAL_FAILURE(putPointer(user, Pointer::OverThePlate));
    const xcb_window_t windowId = xcb_window_t(window->winId());
    bool keyboardGone = false, sent = false;
    const bool loaded = loadHeld([&] {
        if (sent)
            return !mark.seen;
        if (!keyboardGone) {
            if (dialogWithKeyboard(user)) {
                keyboardGone = true;
                user.giveKeyboard(user.root());
            }
            return true;
        }
        if (QApplication::activeWindow())
            return true;
        sent = true;
        user.pressKey(kEscape);
        user.mark(windowId);
        return true;
    });

    ASSERT_TRUE(keyboardGone) << "the stage's dialog never had the keyboard";
    ASSERT_TRUE(sent) << "Qt never saw the keyboard go";
    EXPECT_TRUE(QTest::qWaitFor([&mark] { return mark.seen; }, 60000)) << "the key never came";
    EXPECT_FALSE(loaded) << "the models were placed";
    expectPlateKept();
}

using CancelButton = HeldInStage;

// A click on Cancel hides the stage's dialog that had the keyboard; without a
// window manager the server then leaves the keyboard on the root window,
// where the next key reaches no window of ours. The window takes it back as
// the load ends. The stage is held until the click has come: a window
// manager may take the press first and hand it on later.
TEST_P(CancelButton, GivesTheKeyboardBackToTheWindow)
{
    XUser user;
    const xcb_window_t windowId = xcb_window_t(window->winId());
    bool clicked = false;
    QPointer<QProgressDialog> dialog;
    const bool loaded = loadHeld([&] {
        if (clicked)
            return dialog && !dialog->wasCanceled();
        QProgressDialog* progress = dialogWithKeyboard(user);
        QPushButton* cancel = progress ? progress->findChild<QPushButton*>() : nullptr;
        if (!cancel)
            return true;
        clicked = true;
        dialog = progress;
        user.movePointer(windowinput::onScreenInXServer(cancel, cancel->rect().center()));
        user.click();
        return true;
    });

    ASSERT_TRUE(clicked) << "the stage's dialog never had the keyboard";
    EXPECT_FALSE(loaded) << "the models were placed";
    expectPlateKept();
    EXPECT_TRUE(QTest::qWaitFor([&] { return user.focus() == windowId; }, 10000))
        << "the keyboard stayed on " << (user.focus() == user.root() ? "the root window" : "another window");
}

const auto kStageName = [](const ::testing::TestParamInfo<Stage>& info) {
    return std::string(info.param == Stage::Read ? "read" : "placing");
};
INSTANTIATE_TEST_SUITE_P(Stages, EscapeBesideTheDialog, ::testing::Values(Stage::Read, Stage::Placing), kStageName);
INSTANTIATE_TEST_SUITE_P(Stages, CancelButton, ::testing::Values(Stage::Read, Stage::Placing), kStageName);

// Escape while the models are placed, before placing's dialog shows (here it
// never does): the keyboard is the window's, the event loop turns between
// models, and the key must reach the load there, not wait for a dialog.
// Placing is held after its first model until the key has come.
TEST_F(LoadInput, EscapeWhilePlacingBeforeItsDialogCancelsThePlacing)
{
    const QString path = threeThousand(dir);
    const OwnPace pace;
    const QByteArray showAfter = qgetenv("PLOVA_PROGRESS_SHOW_AFTER_MS");
    qputenv("PLOVA_PROGRESS_SHOW_AFTER_MS", "3600000");
    XUser user;
    windowinput::MarkSeen mark(user.markType());
    setLoadHold([&] { return count() >= 2 && !mark.seen; });
    auto* viewer = part<Viewer>(*window, "viewer");
    user.movePointer(viewer->mapToGlobal(viewer->rect().center()));
    bool sent = false, dialogAtKey = true;
    int placedAtKey = 0;
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        if (sent || count() < 2)
            return;
        sent = true;
        placedAtKey = count() - 1;
        dialogAtKey = shownProgress() != nullptr;
        user.pressKey(kEscape);
        user.mark(xcb_window_t(window->winId()));
    });
    press.start(1);
    const bool loaded = loadQuietly(path);
    press.stop();
    setLoadHold({});
    if (showAfter.isNull())
        qunsetenv("PLOVA_PROGRESS_SHOW_AFTER_MS");
    else
        qputenv("PLOVA_PROGRESS_SHOW_AFTER_MS", showAfter);

    ASSERT_TRUE(sent) << "placing never began";
    EXPECT_EQ(placedAtKey, 1);
    EXPECT_FALSE(dialogAtKey);
    EXPECT_TRUE(QTest::qWaitFor([&mark] { return mark.seen; }, 60000)) << "the key never came";
    EXPECT_FALSE(loaded) << "the models were placed";
    expectPlateKept();
}

// Escape in another window of ours during a load: the tool window beside the
// plate has the keyboard (the user clicked it; the load turned the click
// away, the window manager did not).
TEST_F(LoadInput, EscapeInTheToolWindowCancelsTheLoad)
{
    const QString path = threeThousand(dir);
    const OwnPace pace;
    part<Viewer>(*window, "viewer")->selectVolume(0);
    window->showMoveDialog();
    QPointer<IconDialog> tool = window->toolDialog();
    ASSERT_FALSE(tool.isNull());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tool.data(), 60000));
    XUser user;
    windowinput::MarkSeen mark(user.markType());
    setLoadHold([&mark] { return !mark.seen; });
    bool sent = false, toolHadKeyboard = false;
    QTimer::singleShot(0, [&] {
        sent = true;
        const xcb_window_t toolId = xcb_window_t(tool->winId());
        user.giveKeyboard(toolId);
        toolHadKeyboard = user.focus() == toolId;
        user.pressKey(kEscape);
        user.mark(xcb_window_t(window->winId()));
    });
    const bool loaded = loadQuietly(path);
    setLoadHold({});

    ASSERT_TRUE(sent);
    EXPECT_TRUE(toolHadKeyboard);
    EXPECT_TRUE(QTest::qWaitFor([&mark] { return mark.seen; }, 60000)) << "the key never came";
    EXPECT_FALSE(loaded) << "the models were placed";
    expectPlateKept();
}

// ---- A drop or Load while a load runs

enum class Intrusion { Drop, LoadClick };

struct IntrusionCase {
    const char* name;
    Intrusion how;
    bool dialogUp; // the read's progress dialog shown over the window
};

void PrintTo(const IntrusionCase& c, std::ostream* os) { *os << c.name; }

class WhileLoading : public LoadInput, public ::testing::WithParamInterface<IntrusionCase> {
protected:
    // Files dragged onto the plate and dropped, as Qt hands a drop from the
    // window system to the window.
    void dropOnThePlate(const QString& file)
    {
        QWindow* target = window->windowHandle();
        auto* viewer = part<Viewer>(*window, "viewer");
        const QPoint at = viewer->mapTo(window.get(), viewer->rect().center());
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        dragTaken = enter.isAccepted() && move.isAccepted();
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
    }
    bool dragTaken = false;
};

// The user is told, and the load goes on to the end as it would have:
// the same models at the same places as a load nobody interrupted.
TEST_P(WhileLoading, IsToldAndTheLoadEndsUnchanged)
{
    const IntrusionCase& c = GetParam();
    const QString twenty = objects(dir, 20);
    const QString other = writeCube(dir, "other.stl", 15.0);
    std::unique_ptr<OwnPace> pace;
    if (!c.dialogUp)
        pace = std::make_unique<OwnPace>();
    // The read counts as running until the user has been told; a minute
    // without it is only a guard against a hang.
    QElapsedTimer guard;
    guard.start();
    setLoadHold([&] { return presenter.messages.empty() && guard.elapsed() < 60000; });
    XUser user;
    bool acted = false, dialogAtAct = false;
    QTimer act;
    QObject::connect(&act, &QTimer::timeout, [&] {
        QProgressDialog* progress = shownProgress();
        if (acted || (c.dialogUp && (!progress || !progress->isActiveWindow())))
            return;
        acted = true;
        dialogAtAct = progress != nullptr;
        if (c.how == Intrusion::Drop) {
            dropOnThePlate(other);
        } else {
            auto* load = part<QPushButton>(*window, "loadIcon");
            user.movePointer(windowinput::onScreenInXServer(load, load->rect().center()));
            user.click();
        }
    });
    act.start(10);
    const bool loaded = loadQuietly(twenty);
    act.stop();
    setLoadHold({});

    ASSERT_TRUE(acted);
    EXPECT_EQ(dialogAtAct, c.dialogUp);
    if (c.how == Intrusion::Drop) {
        EXPECT_TRUE(dragTaken) << "the drag was refused: no drop would come";
    }
    EXPECT_TRUE(loaded);
    EXPECT_EQ(presenter.ids(), QStringList {"MainMsg_LoadRunning"});
    ASSERT_EQ(count(), 21);
    const std::vector<QVector3D> placed = positions();
    EXPECT_EQ(placed[0], kept);

    // The same load, nobody interrupting it.
    window.reset();
    openShown();
    ASSERT_TRUE(loadQuietly(dir.filePath("kept.stl")));
    ASSERT_TRUE(loadQuietly(twenty));
    EXPECT_EQ(positions(), placed);
    // And the window loads again.
    ASSERT_TRUE(loadQuietly(other));
    EXPECT_EQ(count(), 22);
}

INSTANTIATE_TEST_SUITE_P(Intrusions, WhileLoading,
                         ::testing::Values(IntrusionCase {"DropBeforeTheDialog", Intrusion::Drop, false},
                                           IntrusionCase {"DropUnderTheDialog", Intrusion::Drop, true},
                                           IntrusionCase {"LoadBeforeTheDialog", Intrusion::LoadClick, false},
                                           IntrusionCase {"LoadUnderTheDialog", Intrusion::LoadClick, true}),
                         [](const ::testing::TestParamInfo<IntrusionCase>& info) {
                             return std::string(info.param.name);
                         });

// The message in the program's own dialog over the window, in each language
// the program speaks, for a look.
struct LanguageCase {
    const char* lang;
    const char* text;
};

class LoadingMessage : public LoadInput, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LoadingMessage, InTheRealDialog)
{
    storeValue("lang", GetParam().lang);
    window.reset();
    openShown();
    setMessagePresenter(nullptr);
    QString text;
    bool shot = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!text.isEmpty() || !modal || modal->objectName() != "commonDialog" || !modal->isVisible())
            return;
        if (!QTest::qWaitForWindowExposed(modal, 60000))
            return;
        QTest::qWait(50); // its first paint
        shot = testsupport::saveShot(QGuiApplication::primaryScreen()->grabWindow(0),
                                     QStringLiteral("loading-running-%1").arg(GetParam().lang), "loading");
        text = modal->findChild<QLabel*>("Message")->text();
        windowinput::clickThroughWindow(modal->findChild<QPushButton*>("buttonOK"));
    });
    watch.start(10);
    setLoadHold([&text] { return text.isEmpty(); });
    bool dropped = false;
    QTimer::singleShot(0, [&] {
        dropped = true;
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(dir.filePath("kept.stl"))});
        QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window->windowHandle(), &drop);
    });
    const bool loaded = loadQuietly(dir.filePath("kept.stl"));
    watch.stop();
    setMessagePresenter(&presenter);
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(shot);
    EXPECT_EQ(text, QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Languages, LoadingMessage,
                         ::testing::Values(LanguageCase {"en", "A model is loading; try again when it ends."},
                                           LanguageCase {"ko", "모델을 불러오는 중입니다. 불러오기가 끝나면 다시 시도하십시오."},
                                           LanguageCase {"zh", "正在加载模型，请在加载结束后重试。"}),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.lang); });

} // namespace
