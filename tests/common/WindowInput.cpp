#include "common/WindowInput.h"
#include "common/XMark.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace windowinput {

namespace {

QWindow* windowOf(QWidget* widget)
{
    QWindow* window = widget ? widget->window()->windowHandle() : nullptr;
    if (!window || !widget->isVisible())
        ADD_FAILURE() << "no shown window to send input to";
    return window;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

// A connection of our own to the test's X server; null, with the test
// failed, when the windows are not on X.
xcb_connection_t* ownConnection(const char* what)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        ADD_FAILURE() << what << " goes through X, but the windows are on "
                      << qPrintable(QGuiApplication::platformName());
        return nullptr;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        ADD_FAILURE() << "no X server for " << what;
        xcb_disconnect(connection);
        return nullptr;
    }
    return connection;
}

// A round trip: the server has acted on every request before we hang up.
void syncAndDisconnect(xcb_connection_t* connection)
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
}

} // namespace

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
    const QPoint inWindow = widget->mapTo(widget->window(), at);
    // The press may close the window for good; its release then goes nowhere.
    const QPointer<QWindow> target(window);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inWindow);
    if (target)
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inWindow);
}

void clickThroughXServer(QWidget* widget)
{
    xcb_connection_t* connection = windowOf(widget) ? ownConnection("the click") : nullptr;
    if (!connection)
        return;
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(at.x()), int16_t(at.y()),
                        0);
    for (const uint8_t type : {uint8_t(XCB_BUTTON_PRESS), uint8_t(XCB_BUTTON_RELEASE)})
        xcb_test_fake_input(connection, type, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    syncAndDisconnect(connection);
}

void doubleClickThroughWindow(QWidget* widget, const QPoint& at)
{
    QWindow* window = windowOf(widget);
    if (!window)
        return;
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, widget->mapTo(widget->window(), at));
}

void keyThroughWindow(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWindow* window = windowOf(widget);
    if (!window)
        return;
    // Keys go where the keyboard is: a user presses once the window has it.
    if (!QTest::qWaitForWindowActive(window, 60000))
        ADD_FAILURE() << "the window never got the keyboard";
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
    if (!widget->hasFocus())
        ADD_FAILURE() << "typed into a window whose focus is elsewhere";
    for (const char c : text.toLatin1())
        QTest::keyClick(window, c);
}

void keyThroughWindowSystem(QWidget* widget, Qt::Key key)
{
    // The keys tests press; X names them by keysym.
    static const struct {
        Qt::Key key;
        xcb_keysym_t keysym;
    } keys[] = {{Qt::Key_Escape, 0xff1b}, {Qt::Key_Return, 0xff0d}};
    xcb_keysym_t keysym = 0;
    for (const auto& known : keys) {
        if (known.key == key)
            keysym = known.keysym;
    }
    if (!keysym) {
        ADD_FAILURE() << "no keysym known for the key " << int(key);
        return;
    }
    xcb_connection_t* connection = windowOf(widget) ? ownConnection("the key") : nullptr;
    if (!connection)
        return;
    const xcb_keycode_t code = keycodeOf(connection, keysym);
    if (!code) {
        ADD_FAILURE() << "the X server has no key for the keysym " << keysym;
        xcb_disconnect(connection);
        return;
    }
    const xcb_window_t target = xcb_window_t(widget->window()->winId());
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, target, XCB_CURRENT_TIME);
    for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
        xcb_key_press_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = type;
        event.detail = code;
        event.time = XCB_CURRENT_TIME;
        event.root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        event.event = target;
        event.same_screen = 1;
        xcb_send_event(connection, 0, target,
                       type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char*>(&event));
    }
    syncAndDisconnect(connection);
}

void closeThroughWindowSystem(QWidget* widget)
{
    xcb_connection_t* connection = windowOf(widget) ? ownConnection("the close request") : nullptr;
    if (!connection)
        return;
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(widget->window()->winId());
    message.type = atom(connection, "WM_PROTOCOLS");
    message.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    syncAndDisconnect(connection);
}

xcb_keycode_t keycodeOf(xcb_connection_t* connection, xcb_keysym_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, uint8_t(count)), nullptr);
    xcb_keycode_t found = 0;
    if (mapping) {
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
        const int perKey = mapping->keysyms_per_keycode;
        for (int i = 0; i < count * perKey && !found; ++i) {
            if (symbols[i] == keysym)
                found = xcb_keycode_t(setup->min_keycode + i / perKey);
        }
        std::free(mapping);
    }
    return found;
}

xcb_atom_t markType(xcb_connection_t* connection)
{
    return atom(connection, "PLOVA_TEST_MARK");
}

void sendClientMessage(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t type, uint32_t first,
                       uint32_t second)
{
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    message.data.data32[0] = first;
    message.data.data32[1] = second;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
}

void sendMark(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t type)
{
    sendClientMessage(connection, window, type);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

MarkSeen::MarkSeen(xcb_atom_t type) : m_type(type)
{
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
    m_type = markType(connection);
    sendMark(connection, xcb_window_t(widget->window()->winId()), m_type);
    xcb_disconnect(connection);
}

bool MarkSeen::nativeEventFilter(const QByteArray& eventType, void* message, long*)
{
    if (eventType != "xcb_generic_event_t" || m_type == XCB_ATOM_NONE)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE
        || static_cast<const xcb_client_message_event_t*>(message)->type != m_type)
        return false;
    seen = true;
    return true;
}

} // namespace windowinput
