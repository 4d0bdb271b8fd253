#include "dialogs/DialogFrame.h"
#include "dialogs/WindowFont.h"

#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QMouseEvent>

DialogFrameOptions DialogFrameOptions::dialogFrame(Keys keys, std::function<void()> action)
{
    DialogFrameOptions o;
    o.keys = keys;
    o.keyAction = std::move(action);
    return o;
}

DialogFrameOptions DialogFrameOptions::toolWindowFrame(Keys keys, std::function<void()> action)
{
    DialogFrameOptions o;
    o.window = Window::Tool;
    o.drag = Drag::None;
    o.centre = false;
    o.keys = keys;
    o.keyAction = std::move(action);
    o.hideWhenInactive = true;
    return o;
}

Qt::WindowFlags DialogFrame::windowFlags(DialogFrameOptions::Window window)
{
    Qt::WindowFlags f = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint;
    if (window == DialogFrameOptions::Window::Tool)
        f |= Qt::WindowStaysOnTopHint;
    return f;
}

DialogFrame::DialogFrame(QWidget* dialog, const DialogFrameOptions& options)
    : QObject(dialog), dialog(dialog), opts(options)
{
    setObjectName(QStringLiteral("DialogFrame"));
}

DialogFrame* DialogFrame::install(QWidget* dialog, const DialogFrameOptions& options)
{
    if (DialogFrame* old = of(dialog)) {
        dialog->removeEventFilter(old);
        delete old;
    }
    auto* frame = new DialogFrame(dialog, options);
    dialog->setWindowFlags(windowFlags(options.window));
    // The form is built by now: what it gives its parent's font keeps it.
    windowfont::keepParentFonts(dialog);
    dialog->installEventFilter(frame);
    // Qt tells a dialog nothing when its owner loses the focus to a third
    // window, so the owner's activation changes are watched too.
    if (options.hideWhenInactive && dialog->parentWidget())
        dialog->parentWidget()->window()->installEventFilter(frame);
    return frame;
}

DialogFrame* DialogFrame::of(const QWidget* dialog)
{
    return dialog ? dialog->findChild<DialogFrame*>(QStringLiteral("DialogFrame"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

bool DialogFrame::centredPosition(const QWidget* dlg, QPoint* pos) const
{
    const QWidget* over = opts.centreOver ? opts.centreOver.data() : dlg->parentWidget();
    if (!over)
        return false;
    // An owner that is not shown stands wherever it was built: centre over
    // the nearest one that is shown, or on the primary screen.
    const QWidget* shown = over;
    while (shown && !shown->isVisible())
        shown = shown->parentWidget();
    const QScreen* screen = shown ? QGuiApplication::screenAt(shown->mapToGlobal(shown->rect().center())) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QRect around;
    if (shown) {
        // A top-level owner's pos() is on the screen already; a child widget's is
        // relative to its own parent, so take its screen position instead.
        around = QRect(shown->isWindow() ? shown->pos() : shown->mapToGlobal(QPoint(0, 0)), shown->size());
    } else if (screen) {
        around = screen->availableGeometry();
    } else {
        around = QRect(over->pos(), over->size());
    }
    *pos = QPoint(around.x() + around.width() / 2 - dlg->width() / 2, around.y() + around.height() / 2 - dlg->height() / 2)
           + opts.centreOffset;
    if (screen)
        *pos = onScreen(*pos, dlg, screen->availableGeometry());
    return true;
}

QPoint DialogFrame::onScreen(QPoint pos, const QWidget* dlg, const QRect& room)
{
    // A window's position is its frame's: the title bar and borders count
    // once the window has them.
    const QSize size = dlg->isVisible() ? dlg->frameGeometry().size() : dlg->size();
    // Top and left win where the dialog is larger than the screen.
    const int x = std::max(room.left(), std::min(pos.x(), room.right() + 1 - size.width()));
    const int y = std::max(room.top(), std::min(pos.y(), room.bottom() + 1 - size.height()));
    return QPoint(x, y);
}

bool DialogFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != dialog) {
        if (event->type() == QEvent::ActivationChange && opts.hideWhenInactive)
            hideIfInactive();
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (opts.drag == DialogFrameOptions::Drag::None)
            return false;
        {
            auto* me = static_cast<QMouseEvent*>(event);
            pressX = qRound(me->localPos().x());
            pressY = qRound(me->localPos().y());
        }
        dragging = true;
        return true;
    case QEvent::MouseButtonRelease:
        dragging = false;
        return false;
    case QEvent::MouseMove:
        if (opts.drag == DialogFrameOptions::Drag::None)
            return false;
        // A press a button took comes here as moves once the pointer leaves
        // the button: the dialog stays where it is.
        if (!dragging)
            return true;
        {
            auto* me = static_cast<QMouseEvent*>(event);
            const int stepX = me->pos().x() - pressX;
            const int stepY = me->pos().y() - pressY;
            // A jump this large is a press we never saw (it went to a child), not a drag.
            const bool guarded = opts.drag == DialogFrameOptions::Drag::Guarded;
            if (!guarded || (stepX <= 500 && stepX >= -500 && stepY <= 500 && stepY >= -500)) {
                // The pressed point stays under the pointer. move() places the
                // window manager's frame, which stands above and left of the body.
                const QPoint frame = dialog->geometry().topLeft() - dialog->pos();
                dialog->move(me->globalPos() - QPoint(pressX, pressY) - frame);
            }
        }
        return true;
    case QEvent::Show:
        if (opts.centre) {
            QPoint pos;
            // Without an owner there is nothing to centre over: Qt's own placement stays.
            if (centredPosition(dialog, &pos)) {
                dialog->move(pos);
                return true;
            }
        }
        return false;
    case QEvent::KeyPress:
        return handleKey(static_cast<QKeyEvent*>(event));
    case QEvent::ActivationChange:
        if (opts.hideWhenInactive)
            hideIfInactive();
        return false;
    default:
        return false;
    }
}

void DialogFrame::hideIfInactive()
{
    QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (dialog->isVisible() && !dialog->isActiveWindow() && !(owner && owner->isActiveWindow()))
        dialog->hide();
}

bool DialogFrame::handleKey(QKeyEvent* event)
{
    using Keys = DialogFrameOptions::Keys;
    switch (opts.keys) {
    case Keys::Standard:
        return false;
    case Keys::SwallowAll:
        return true;
    case Keys::EscapeCloses:
        if (event->key() == Qt::Key_Escape && opts.keyAction)
            opts.keyAction();
        return true;
    case Keys::EscapeWithoutModifiersCloses:
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && opts.keyAction)
            opts.keyAction();
        return true;
    case Keys::ReturnApplies:
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && opts.keyAction)
            opts.keyAction();
        return true;
    }
    return false;
}
