#include "common/WindowInput.h"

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

void closeThroughWindowSystem(QWidget* widget)
{
    if (!windowOf(widget))
        return;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        ADD_FAILURE() << "the close request goes through X, but the windows are on "
                      << qPrintable(QGuiApplication::platformName());
        return;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        ADD_FAILURE() << "no X server to send the close request through";
        xcb_disconnect(connection);
        return;
    }
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(widget->window()->winId());
    message.type = atom(connection, "WM_PROTOCOLS");
    message.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    // A round trip: the server has sent the request on before we hang up.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
}

} // namespace windowinput
