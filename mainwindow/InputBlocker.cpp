#include "mainwindow/InputBlocker.h"
#include "mainwindow/XKeymap.h"

#include <QApplication>
#include <QByteArray>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPoint>
#include <QWidget>
#include <QWindow>
#include <bitset>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace {

constexpr xcb_keysym_t kEscape = 0xff1b;

xcb_intern_atom_cookie_t askAtom(xcb_connection_t* connection, const char* name)
{
    return xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name);
}

xcb_atom_t atomOf(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

// The window manager's close request as the server names it, the major
// opcode of its XInput extension (0 without it) and the keys it maps to
// Escape unshifted. The keymap changes with the user's layout: the server
// tells every client that has not taken up XKB (we do not, on this
// connection) with a MappingNotify, and the keys are asked again then.
struct InputBlocker::XServer {
    XServer()
    {
        // Qt's windows may be elsewhere (offscreen): no X server to ask.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection))
            return;
        // All questions out first: one round trip for all.
        const xcb_intern_atom_cookie_t protocolsAsked = askAtom(connection, "WM_PROTOCOLS");
        const xcb_intern_atom_cookie_t deleteAsked = askAtom(connection, "WM_DELETE_WINDOW");
        const char* extension = "XInputExtension";
        const xcb_query_extension_cookie_t xinputAsked =
            xcb_query_extension(connection, uint16_t(std::strlen(extension)), extension);
        escapeKeys = xkeymap::keycodesOf(connection, kEscape);
        protocols = atomOf(connection, protocolsAsked);
        deleteWindow = atomOf(connection, deleteAsked);
        xcb_query_extension_reply_t* xinput = xcb_query_extension_reply(connection, xinputAsked, nullptr);
        if (xinput && xinput->present)
            xinputOpcode = xinput->major_opcode;
        std::free(xinput);
    }
    ~XServer()
    {
        if (connection)
            xcb_disconnect(connection);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Whether `keycode` gives Escape in the keymap the server has now. The
    // server sends the change before any key pressed after it.
    bool isEscape(xcb_keycode_t keycode)
    {
        if (!connection || xcb_connection_has_error(connection))
            return false;
        bool changed = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            changed = changed
                || ((event->response_type & 0x7f) == XCB_MAPPING_NOTIFY
                    && reinterpret_cast<const xcb_mapping_notify_event_t*>(event)->request == XCB_MAPPING_KEYBOARD);
            std::free(event);
        }
        if (changed)
            escapeKeys = xkeymap::keycodesOf(connection, kEscape);
        return escapeKeys.test(keycode);
    }

    xcb_connection_t* connection = nullptr;
    xcb_atom_t protocols = XCB_ATOM_NONE;
    xcb_atom_t deleteWindow = XCB_ATOM_NONE;
    uint8_t xinputOpcode = 0;
    std::bitset<256> escapeKeys;
};

InputBlocker::XServer& InputBlocker::xServer()
{
    // A stage after a stage: the atoms and the keymap stay known between them.
    static XServer server;
    return server;
}

InputBlocker::InputBlocker(QWidget* mainWindow, std::function<void()> onEscape)
    : m_mainWindow(mainWindow)
    , m_onEscape(std::move(onEscape))
{
    // Asked here, the first time, not in the middle of an event.
    xServer();
    qApp->installEventFilter(this);
    qApp->installNativeEventFilter(this);
}

InputBlocker::~InputBlocker()
{
    qApp->removeNativeEventFilter(this);
    qApp->removeEventFilter(this);
}

bool InputBlocker::isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

QWidget* InputBlocker::addressee(QObject* target)
{
    for (QObject* object = target; object; object = object->parent()) {
        if (object->isWidgetType())
            return static_cast<QWidget*>(object);
        if (object->isWindowType()) {
            // A widget's QWindow is owned by Qt, not by the widget: find it by its handle.
            const auto* window = static_cast<QWindow*>(object);
            for (QWidget* topLevel : QApplication::topLevelWidgets()) {
                if (topLevel->windowHandle() == window)
                    return topLevel;
            }
        }
    }
    return nullptr;
}

bool InputBlocker::eventFilter(QObject* target, QEvent* event)
{
    // The run closing its own dialog is no user's input.
    if (!isUserInput(event->type())
        || (event->type() == QEvent::Close && !event->spontaneous() && m_runDialog && target == m_runDialog))
        return false;
    QWidget* widget = addressee(target);
    if (event->type() == QEvent::Close && widget && widget == m_mainWindow)
        return false;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && widget && (widget == modal || modal->isAncestorOf(widget)))
        return false;
    if (!modal && m_onEscape && event->type() == QEvent::KeyPress && widget) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier)
            m_onEscape();
    }
    if (m_turnedAway && widget) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (drag->mimeData() && drag->mimeData()->hasUrls())
                drag->acceptProposedAction();
            break;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (drop->mimeData() && drop->mimeData()->hasUrls()) {
                drop->acceptProposedAction();
                m_turnedAway(widget, true);
            }
            break;
        }
        case QEvent::MouseButtonPress: {
            const auto* press = static_cast<QMouseEvent*>(event);
            if (press->button() == Qt::LeftButton) {
                // A window's press names the window: the widget is the one under the pointer.
                QWidget* under = target->isWindowType() ? widget->childAt(press->pos()) : widget;
                m_turnedAway(under ? under : widget, false);
            }
            break;
        }
        default:
            break;
        }
    }
    return true;
}

void InputBlocker::turnAwayPress(QWidget* modal, unsigned window, const QPoint& at)
{
    for (QWidget* topLevel : QApplication::topLevelWidgets()) {
        if (topLevel == modal || modal->isAncestorOf(topLevel) || !topLevel->isVisible()
            || !topLevel->testAttribute(Qt::WA_WState_Created) || unsigned(topLevel->effectiveWinId()) != window)
            continue;
        const qreal ratio = topLevel->devicePixelRatioF();
        QWidget* under = topLevel->childAt(QPoint(qRound(at.x() / ratio), qRound(at.y() / ratio)));
        m_turnedAway(under ? under : topLevel, false);
        return;
    }
}

bool InputBlocker::isRunEscape(const void* message, QWidget* modal)
{
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    if ((key->response_type & 0x7f) != XCB_KEY_PRESS || !m_onEscape
        || (key->state & (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4))
        || !xServer().isEscape(key->detail))
        return false;
    // Without a modal window the key is the run's wherever it went, also to a
    // window gone since (the closed dialog of a stage before).
    if (!modal)
        return true;
    // Another's question answers its own keys; the run's dialog takes Escape
    // in itself.
    return modal == m_runDialog && key->event != xcb_window_t(modal->effectiveWinId());
}

bool InputBlocker::nativeEventFilter(const QByteArray& eventType, void* message, long*)
{
    if (eventType != "xcb_generic_event_t" || !m_mainWindow)
        return false;
    QWidget* modal = QApplication::activeModalWidget();
    if (isRunEscape(message, modal)) {
        m_onEscape();
        return true;
    }
    if (!modal)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Qt drops a press on a window under the modal dialog before any filter
    // sees it; the window may still want to say why. Qt takes the pointer
    // through XInput 2 where the server has it, else as core events.
    xcb_window_t pressed = XCB_NONE;
    QPoint at;
    const uint8_t kind = event->response_type & 0x7f;
    if (kind == XCB_BUTTON_PRESS) {
        const auto* press = static_cast<const xcb_button_press_event_t*>(message);
        if (press->detail == XCB_BUTTON_INDEX_1) {
            pressed = press->event;
            at = QPoint(press->event_x, press->event_y);
        }
    } else if (kind == XCB_GE_GENERIC && xServer().xinputOpcode) {
        const auto* press = static_cast<const xcb_input_button_press_event_t*>(message);
        if (press->extension == xServer().xinputOpcode && press->event_type == XCB_INPUT_BUTTON_PRESS && press->detail == 1) {
            pressed = press->event;
            at = QPoint(press->event_x >> 16, press->event_y >> 16);
        }
    }
    if (pressed != XCB_NONE) {
        if (m_turnedAway)
            turnAwayPress(modal, pressed, at);
        return false;
    }
    // Qt drops a close request to a window under a modal dialog; the user
    // closing the window during a run must still be asked at once.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* request = static_cast<const xcb_client_message_event_t*>(message);
    if (request->format != 32 || request->window != xcb_window_t(m_mainWindow->effectiveWinId()))
        return false;
    if (xServer().protocols == XCB_ATOM_NONE || request->type != xServer().protocols
        || request->data.data32[0] != xServer().deleteWindow)
        return false;
    // Once: a second request while the question is open changes nothing.
    if (!m_closeQueued) {
        m_closeQueued = true;
        const QPointer<InputBlocker> self(this);
        QMetaObject::invokeMethod(
            m_mainWindow.data(),
            [self, window = m_mainWindow] {
                if (window)
                    window->close();
                if (self)
                    self->m_closeQueued = false;
            },
            Qt::QueuedConnection);
    }
    return true;
}
