#pragma once
// The X side of the window input (common/WindowInput.h), for tests that talk
// to the test's X server on a connection of their own.
#include "harness/XClick.h"
#include "mainwindow/XKeymap.h"

#include <QAbstractNativeEventFilter>
#include <xcb/xcb.h>

class QByteArray;
class QWidget;

namespace windowinput {

// The server's keycode for `keysym`, 0 when no key carries it.
using xkeymap::keycodeOf;

// The type (an atom) of the test's own marks, XCB_ATOM_NONE when the server
// gives none.
xcb_atom_t markType(xcb_connection_t* connection);

// A client message of `type` with its first two values to `window`, as a
// window manager or another client sends one; not waited for.
void sendClientMessage(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t type, uint32_t first = 0,
                       uint32_t second = 0);

// A mark of type `type` to `window`, behind what was sent on `connection`
// before it; the server has it when this returns.
void sendMark(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t type);

// Sees a mark of our own come in: once it is in, the window has had the
// input sent before it too.
class MarkSeen : public QAbstractNativeEventFilter {
public:
    // Marks of `type`; none before one is sent with send() when it is none.
    explicit MarkSeen(xcb_atom_t type = XCB_ATOM_NONE);
    ~MarkSeen() override;
    MarkSeen(const MarkSeen&) = delete;
    MarkSeen& operator=(const MarkSeen&) = delete;

    // A mark to `widget`'s window on a connection of its own.
    void send(QWidget* widget);
    bool seen = false;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, long*) override;
    xcb_atom_t m_type;
};

} // namespace windowinput
