/*
 * Sends clicks, keys, drags and close requests to a test's windows by two routes. One hands QTest
 * events to the top-level QWindow; the other opens a short-lived xcb connection and speaks to the
 * X server as a separate client would. Helpers that find no window or no X server record a gtest
 * failure and return null, on which their callers leave early. Points start in widget coordinates
 * and are mapped to the window for QTest, or to the root window for X. A drop plays the dragging
 * program on a second thread while the calling thread keeps Qt's event loop turning.
 */
#include "common/WindowInput.h"
#include "common/XMark.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace windowinput {

namespace {

QWindow* windowOf(QWidget* widget)
{
    // The QWindow belongs to the top-level widget; a child widget normally has no handle of its
    // own, hence window() first.
    QWindow* window = widget ? widget->window()->windowHandle() : nullptr;
    // A null widget gives a null window, so the first test keeps the second from dereferencing it.
    // A hidden widget in a window that has a handle fails the test but still yields that window.
    if (!window || !widget->isVisible())
        ADD_FAILURE() << "no shown window to send input to";
    return window;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // With only_if_exists at 0 the server creates the atom if no client has named it yet, so
    // XCB_ATOM_NONE comes back just when the request itself fails.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // xcb allocates replies with malloc and leaves them to the caller; free() accepts the null of
    // a failed request.
    std::free(reply);
    return value;
}

// A connection of our own to the test's X server; null, with the test
// failed, when the windows are not on X.
xcb_connection_t* ownConnection(const char* what)
{
    // On another platform plugin winId() is no X window id, so requests built from it would name
    // nothing the server knows.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        ADD_FAILURE() << what << " goes through X, but the windows are on "
                      << qPrintable(QGuiApplication::platformName());
        return nullptr;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // xcb_connect() returns an object even when it fails, so a null check would miss that. The
    // failed connection still has to be disconnected to release its memory.
    if (xcb_connection_has_error(connection)) {
        ADD_FAILURE() << "no X server for " << what;
        xcb_disconnect(connection);
        return nullptr;
    }
    return connection;
}

// A client message of 32-bit fields to `window`'s owner.
void sendMessage32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t type,
                   const std::array<uint32_t, 5>& data)
{
    xcb_client_message_event_t message;
    // xcb_send_event() copies the 32 raw bytes of the event, so unset fields and padding are
    // zeroed first.
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    // An empty event mask makes the server deliver the event to the client that created the
    // window, whatever events that client selected. The request may stay in xcb's buffer until the
    // caller flushes or waits for a reply.
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
}

// A round trip: the server has acted on every request before we hang up.
void syncAndDisconnect(xcb_connection_t* connection)
{
    // The focus itself is of no interest. The server handles one connection's requests in order,
    // so this answer proves the earlier ones were handled, and waiting for it flushes the buffer.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
}

} // namespace

bool windowManagerRuns()
{
    xcb_connection_t* connection = ownConnection("the window manager check");
    if (!connection)
        return false;
    // An EWMH window manager names its check window on the root.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Reads at most one 32-bit unit of type WINDOW. A missing property, or one of another type,
    // comes back with a value length of 0; a present one gives 4 bytes.
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        connection, 0, root, atom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    const bool runs = reply && xcb_get_property_value_length(reply) == 4;
    std::free(reply);
    xcb_disconnect(connection);
    return runs;
}

bool standsOnScreen(const QWidget* widget)
{
    // isVisible() turns true at show(), before the window system has put the window up;
    // isExposed() covers that gap. The handle asked is the widget's own, so this suits top-level
    // widgets.
    return widget && widget->isVisible() && widget->windowHandle() && widget->windowHandle()->isExposed();
}

void clickThroughWindow(QWidget* widget)
{
    if (widget)
        clickThroughWindow(widget, widget->rect().center());
}

void clickThroughWindow(QWidget* widget, const QPoint& at)
{
    QWindow* window = windowOf(widget);
    if (!window)
        return;
    // QTest's QWindow overloads take window coordinates: for a button at (20, 100) in its window,
    // `at` (5, 5) becomes (25, 105). Mapped before the press, because the press may delete the
    // widget.
    const QPoint inWindow = widget->mapTo(widget->window(), at);
    // The press may close the window for good; its release then goes nowhere.
    const QPointer<QWindow> target(window);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inWindow);
    if (target)
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inWindow);
}

namespace {
// Where the X server has `at` of `widget` on screen now. Qt learns of a move
// by a window manager (placing or framing a new window) only when it reads
// the server's notice; a user's hand goes where the window is.
QPoint onScreenNow(xcb_connection_t* connection, const QWidget* widget, const QPoint& at)
{
    const QWidget* top = widget->window();
    // The request below names the top-level's X window, so the point is first brought into that
    // window's coordinates; the server then adds where the window really lies under the root.
    const QPoint inTop = widget->mapTo(top, at);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        connection,
        xcb_translate_coordinates(connection, xcb_window_t(top->winId()), root, int16_t(inTop.x()), int16_t(inTop.y())),
        nullptr);
    // Without a reply, for instance when the server doesn't know the window, Qt's own idea of the
    // position is used instead.
    const QPoint onScreen = reply ? QPoint(reply->dst_x, reply->dst_y) : widget->mapToGlobal(at);
    std::free(reply);
    return onScreen;
}
} // namespace

QPoint onScreenInXServer(const QWidget* widget, const QPoint& at)
{
    // A null widget gives QPoint() with no failure; a missing X server gives the same value with a
    // failure from ownConnection().
    xcb_connection_t* connection = widget ? ownConnection("the place on screen") : nullptr;
    if (!connection)
        return QPoint();
    const QPoint onScreen = onScreenNow(connection, widget, at);
    xcb_disconnect(connection);
    return onScreen;
}

void clickThroughXServer(QWidget* widget)
{
    xcb_connection_t* connection = windowOf(widget) ? ownConnection("the click") : nullptr;
    if (!connection)
        return;
    // Looked up just before the click and on the same connection, so a move by the window manager
    // that Qt has not read yet is counted.
    const QPoint at = onScreenNow(connection, widget, widget->rect().center());
    clickThroughXServer(connection, at.x(), at.y());
    xcb_disconnect(connection);
}

void doubleClickThroughWindow(QWidget* widget, const QPoint& at)
{
    QWindow* window = windowOf(widget);
    if (!window)
        return;
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, widget->mapTo(widget->window(), at));
}

// The wait of up to a minute runs the event loop, so timers and queued slots may fire before the
// press. If it times out, the failure is recorded and the key is sent all the same.
void keyThroughWindow(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWindow* window = windowOf(widget);
    if (!window)
        return;
    // Keys go where the keyboard is: a user presses once the window has it.
    if (!QTest::qWaitForWindowActive(window, 60000))
        ADD_FAILURE() << "the window never got the keyboard";
    // The press may delete the window, as Escape does to a dialog that deletes itself on close;
    // the release is then skipped.
    const QPointer<QWindow> target(window);
    QTest::keyPress(window, key, modifiers);
    if (target)
        QTest::keyRelease(window, key, modifiers);
}

void typeThroughWindow(QWidget* widget, const QString& text)
{
    QWindow* window = windowOf(widget);
    if (!window)
        return;
    if (!QTest::qWaitForWindowActive(window, 60000))
        ADD_FAILURE() << "the window never got the keyboard";
    // The widget named serves as a check here: the keys go to the window, which passes them to its
    // focus widget. Typing goes on after the failure.
    if (!widget->hasFocus())
        ADD_FAILURE() << "typed into a window whose focus is elsewhere";
    // One byte is one character here, so text outside Latin-1 can't be typed this way.
    for (const char c : text.toLatin1())
        QTest::keyClick(window, c);
}

namespace {

// The server's key for `key`, 0 (the test failed) when it has none.
xcb_keycode_t keycodeOfKey(xcb_connection_t* connection, Qt::Key key)
{
    // The keys tests press; X names them by keysym.
    static const struct {
        Qt::Key key;
        xcb_keysym_t keysym;
    } keys[] = {{Qt::Key_Escape, 0xff1b}, {Qt::Key_Return, 0xff0d}, {Qt::Key_Delete, 0xffff},
                {Qt::Key_Up, 0xff52},     {Qt::Key_Down, 0xff54}};
    // 0 stands for "not in the table". A test that needs another key adds a row above, or it fails
    // here.
    xcb_keysym_t keysym = 0;
    for (const auto& known : keys) {
        if (known.key == key)
            keysym = known.keysym;
    }
    if (!keysym) {
        ADD_FAILURE() << "no keysym known for the key " << int(key);
        return 0;
    }
    // Keysyms are fixed, but which keycode carries one depends on the server's keymap, so it is
    // looked up at run time.
    const xcb_keycode_t code = keycodeOf(connection, keysym);
    if (!code)
        ADD_FAILURE() << "the X server has no key for the keysym " << keysym;
    return code;
}

} // namespace

void keyThroughWindowSystem(QWidget* widget, Qt::Key key)
{
    xcb_connection_t* connection = windowOf(widget) ? ownConnection("the key") : nullptr;
    if (!connection)
        return;
    const xcb_keycode_t code = keycodeOfKey(connection, key);
    // keycodeOfKey() has already failed the test, and nothing was sent that needs a sync.
    if (!code) {
        xcb_disconnect(connection);
        return;
    }
    const xcb_window_t target = xcb_window_t(widget->window()->winId());
    // Sent on the same connection as the key events, so the server moves the focus before it
    // delivers them. Should the target go away, the focus falls back to the window under the
    // pointer.
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, target, XCB_CURRENT_TIME);
    for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
        // Press and release share one layout in xcb, so a single struct serves both and the
        // response type tells them apart.
        xcb_key_press_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = type;
        event.detail = code;
        event.time = XCB_CURRENT_TIME;
        event.root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        event.event = target;
        event.same_screen = 1;
        // Delivered to the clients that selected this kind of key event on the target, so the mask
        // has to match the type. XTest input, by contrast, follows the server's focus.
        xcb_send_event(connection, 0, target,
                       type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char*>(&event));
    }
    syncAndDisconnect(connection);
}

void keyThroughXServer(Qt::Key key)
{
    xcb_connection_t* connection = ownConnection("the key");
    if (!connection)
        return;
    // No window is named, as the server routes the key by its own focus. XTest reads the time as a
    // delay, and XCB_CURRENT_TIME is 0, so the key comes at once.
    if (const xcb_keycode_t code = keycodeOfKey(connection, key)) {
        for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)})
            xcb_test_fake_input(connection, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    syncAndDisconnect(connection);
}

void movePointerThroughXServer(const QPoint& global)
{
    xcb_connection_t* connection = ownConnection("the pointer");
    if (!connection)
        return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // For motion, detail 0 means absolute coordinates, measured in the root window named here; 1
    // would move the pointer relative to where it is.
    xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(global.x()),
                        int16_t(global.y()), 0);
    syncAndDisconnect(connection);
}

bool hasKeyboardInXServer(const QWidget* widget)
{
    // A hidden or missing widget is answered without asking X, and without a test failure.
    if (!widget || !widget->isVisible() || !widget->window()->windowHandle())
        return false;
    xcb_connection_t* connection = ownConnection("the keyboard's window");
    if (!connection)
        return false;
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    // The match is with the top-level's own id: a focus of None, PointerRoot, a frame window or
    // another client's window gives false.
    const bool has = reply && reply->focus == xcb_window_t(widget->window()->winId());
    std::free(reply);
    xcb_disconnect(connection);
    return has;
}

namespace {

// The server hands out atom numbers at run time, so they can't be constants. Each lookup waits for
// a reply, hence one set is made per drag and passed along.
struct XdndAtoms {
    explicit XdndAtoms(xcb_connection_t* c)
        : aware(atom(c, "XdndAware")), selection(atom(c, "XdndSelection")), enter(atom(c, "XdndEnter")),
          position(atom(c, "XdndPosition")), status(atom(c, "XdndStatus")), drop(atom(c, "XdndDrop")),
          finished(atom(c, "XdndFinished")), leave(atom(c, "XdndLeave")), copy(atom(c, "XdndActionCopy")),
          uriList(atom(c, "text/uri-list")), targets(atom(c, "TARGETS"))
    {
    }
    xcb_atom_t aware, selection, enter, position, status, drop, finished, leave, copy, uriList, targets;
};

void sendXdnd(xcb_connection_t* c, xcb_window_t target, xcb_atom_t type, const std::array<uint32_t, 5>& data)
{
    sendMessage32(c, target, type, data);
    // The source polls for answers without waiting for a reply, so an unflushed message could sit
    // in the buffer while the target has nothing to respond to.
    xcb_flush(c);
}

// The XDND version `window` takes drops in, 0 when it takes none.
uint32_t xdndVersion(xcb_connection_t* c, xcb_window_t window, xcb_atom_t aware)
{
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, aware, XCB_ATOM_ATOM, 0, 1), nullptr);
    uint32_t version = 0;
    // A window without the property gives format 0 and length 0, which leaves the version at 0.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        version = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return version;
}

// As a dragging program finds its target: down from the root through the
// windows at the point, top-most first, to the first that takes drops.
xcb_window_t xdndTargetAt(xcb_connection_t* c, xcb_window_t root, int16_t x, int16_t y, xcb_atom_t aware)
{
    xcb_window_t window = root;
    for (int depth = 0; depth < 16; ++depth) {
        // Asked for the child it reports, the one that holds the point, and not for the translated
        // coordinates. Under a window manager the walk may go from the root to a frame without
        // XdndAware, then to the client window inside it, which is returned. At most 16 levels are
        // searched.
        xcb_translate_coordinates_reply_t* reply =
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, root, window, x, y), nullptr);
        const xcb_window_t child = reply ? reply->child : xcb_window_t(XCB_NONE);
        std::free(reply);
        if (child == XCB_NONE)
            return XCB_NONE;
        window = child;
        if (xdndVersion(c, window, aware) > 0)
            return window;
    }
    return XCB_NONE;
}

// The names given to the target that asks for them, in the type it asks.
void answerSelectionRequest(xcb_connection_t* c, const xcb_selection_request_event_t& request, const XdndAtoms& a,
                            const QByteArray& uris)
{
    // Older requestors may leave the property empty; by convention the target atom's name is then
    // used for it.
    xcb_atom_t property = request.property == XCB_NONE ? request.target : request.property;
    if (request.target == a.uriList) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, a.uriList, 8,
                            uint32_t(uris.size()), uris.constData());
    } else if (request.target == a.targets) {
        const xcb_atom_t offered[] = {a.targets, a.uriList};
        // The length counts items of the given format: two 32-bit atoms here, but bytes for the
        // names above.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 2, offered);
    } else {
        // A notify with no property tells the requestor that its type is refused.
        property = XCB_NONE;
    }
    xcb_selection_notify_event_t notify;
    std::memset(&notify, 0, sizeof notify);
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    // Goes out after the property is written, because the requestor reads the property as soon as
    // the notify arrives.
    xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    xcb_flush(c);
}

// The dragging program, on a connection and thread of its own: enter and
// position at (x, y), the drop once the target accepts (else leave), the
// names when asked, until the target finishes or the deadline passes.
XdndOutcome runXdndSource(xcb_connection_t* c, int16_t x, int16_t y, const QByteArray& uris,
                          std::chrono::steady_clock::time_point deadline)
{
    XdndOutcome outcome;
    const XdndAtoms a(c);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t source = xcb_generate_id(c);
    // An unmapped window that exists to own the selection and to receive the target's messages;
    // nothing is drawn in it, so input-only is enough.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, source, screen->root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // Taken before the target hears of the drag, since it may ask for the names from then on.
    xcb_set_selection_owner(c, source, a.selection, XCB_CURRENT_TIME);
    const xcb_window_t target = xdndTargetAt(c, screen->root, x, y, a.aware);
    if (target == XCB_NONE) {
        ADD_FAILURE() << "no window that takes drops at " << x << "," << y;
        return outcome;
    }
    // The source speaks version 5 at most and goes down to the target's: a target at 4 gives 4,
    // sent as 0x04000000 in the top byte. The low bit stays clear because the single type offered
    // fits in the message.
    const uint32_t version = std::min<uint32_t>(5, xdndVersion(c, target, a.aware));
    sendXdnd(c, target, a.enter, {source, version << 24, a.uriList, XCB_NONE, XCB_NONE});
    // x fills the upper half and y the lower: (300, 40) packs to 0x012C0028. The cast to uint16_t
    // keeps a negative y from spilling its sign bits into x.
    sendXdnd(c, target, a.position,
             {source, 0, uint32_t(uint16_t(x)) << 16 | uint16_t(y), XCB_CURRENT_TIME, a.copy});
    bool dropped = false;
    while (std::chrono::steady_clock::now() < deadline) {
        // Polled, as a blocking wait would not notice the deadline. A null event means either
        // nothing yet or a broken connection, so the error is checked before sleeping.
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        if (!event) {
            if (xcb_connection_has_error(c))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // Events sent by another client carry the high bit, 0x80; without the mask the target's
        // messages would match no type.
        const uint8_t type = event->response_type & 0x7f;
        bool ended = false;
        if (type == XCB_SELECTION_REQUEST) {
            const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
            // Stays true once set. A request for TARGETS is answered too but doesn't count as
            // asking for the names.
            outcome.asked = outcome.asked || request->target == a.uriList;
            answerSelectionRequest(c, *request, a, uris);
        } else if (type == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            // The first status decides; later ones are ignored. Bit 0 of the second field says
            // whether the target accepts.
            if (message->type == a.status && !dropped) {
                outcome.accepted = (message->data.data32[1] & 1) != 0;
                dropped = true;
                if (outcome.accepted)
                    sendXdnd(c, target, a.drop, {source, 0, XCB_CURRENT_TIME, 0, 0});
                else
                    sendXdnd(c, target, a.leave, {source, 0, 0, 0, 0});
                // After a leave no finished message is due, so a refusal ends the drag. An
                // accepted drop goes on, to serve the names and wait for the finish.
                ended = !outcome.accepted;
            } else if (message->type == a.finished) {
                outcome.finished = true;
                ended = true;
            }
        }
        std::free(event);
        if (ended)
            break;
    }
    xcb_destroy_window(c, source);
    xcb_flush(c);
    return outcome;
}

} // namespace

XdndOutcome dropThroughXServer(QWidget* widget, const QPoint& in, const QStringList& paths)
{
    xcb_connection_t* connection = windowOf(widget) ? ownConnection("the drop") : nullptr;
    if (!connection)
        return {};
    const QPoint at = onScreenNow(connection, widget, in);
    QByteArray uris;
    for (const QString& path : paths)
        uris += QUrl::fromLocalFile(path).toEncoded() + "\r\n";
    XdndOutcome outcome;
    std::atomic<bool> ended {false};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Captures locals by reference, which holds because the thread is joined before they go. From
    // here to the join the thread alone uses the connection.
    std::thread source([&] {
        outcome = runXdndSource(connection, int16_t(at.x()), int16_t(at.y()), uris, deadline);
        ended = true;
    });
    // The window answers the drag from its event loop, which runs here.
    while (!ended)
        QTest::qWait(5);
    // `outcome` is a plain struct written by the thread, so it is read after the join.
    source.join();
    xcb_disconnect(connection);
    return outcome;
}

bool frameKnown(const QWidget* widget)
{
    const QWindow* window = widget ? widget->window()->windowHandle() : nullptr;
    // The margins are checked first because windowManagerRuns() opens a connection on every call.
    // Without a manager they stay null, and that counts as known.
    return window && (!window->frameMargins().isNull() || !windowManagerRuns());
}

void closeThroughWindowSystem(QWidget* widget)
{
    xcb_connection_t* connection = windowOf(widget) ? ownConnection("the close request") : nullptr;
    if (!connection)
        return;
    // Sent straight to the window, not to the manager. Qt reads it in its event loop, so the
    // window is still open when this returns and may refuse to close.
    sendMessage32(connection, xcb_window_t(widget->window()->winId()), atom(connection, "WM_PROTOCOLS"),
                  {atom(connection, "WM_DELETE_WINDOW"), XCB_CURRENT_TIME, 0, 0, 0});
    syncAndDisconnect(connection);
}

xcb_atom_t markType(xcb_connection_t* connection)
{
    return atom(connection, "PLOVA_TEST_MARK");
}

void sendClientMessage(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t type, uint32_t first,
                       uint32_t second)
{
    sendMessage32(connection, window, type, {first, second, 0, 0, 0});
}

void sendMark(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t type)
{
    sendClientMessage(connection, window, type);
    // The round trip of syncAndDisconnect() without hanging up, as the connection is the caller's.
    // It shows the server has the mark, not that Qt has read it.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

MarkSeen::MarkSeen(xcb_atom_t type) : m_type(type)
{
    // Needs the application object to exist. The destructor takes the filter out again, or Qt
    // would call into a dead object.
    qApp->installNativeEventFilter(this);
}

MarkSeen::~MarkSeen()
{
    qApp->removeNativeEventFilter(this);
}

void MarkSeen::send(QWidget* widget)
{
    xcb_connection_t* connection = ownConnection("the mark");
    if (!connection)
        return;
    // Set before sending, so the filter knows the mark when it comes. `seen` is not cleared here;
    // whoever sends a second mark resets it first.
    m_type = markType(connection);
    sendMark(connection, xcb_window_t(widget->window()->winId()), m_type);
    xcb_disconnect(connection);
}

bool MarkSeen::nativeEventFilter(const QByteArray& eventType, void* message, long*)
{
    // Without a type there is no mark to look for, and XCB_ATOM_NONE must not be compared with
    // real messages.
    if (eventType != "xcb_generic_event_t" || m_type == XCB_ATOM_NONE)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE
        || static_cast<const xcb_client_message_event_t*>(message)->type != m_type)
        return false;
    seen = true;
    // True stops Qt from handling the mark further; other events get false and go on as usual.
    return true;
}

} // namespace windowinput
