#pragma once
// The window behaviour nearly every dialog shares: a title bar with only a
// close button, dragging by the body, centring over the parent on every show,
// a key variant, and for tool windows hiding when the program loses focus.
// One event filter does it all, set up from the dialog's own options:
//
//     DialogFrame::install(this, DialogFrameOptions::dialogFrame(DialogFrameOptions::Keys::SwallowAll));
//     DialogFrame::install(this, DialogFrameOptions::toolWindowFrame(
//         DialogFrameOptions::Keys::ReturnApplies, [this] { OnApplyRotation(); }));
//
// Call it in the constructor after setupUi: it sets the window flags.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>

struct DialogFrameOptions {
    enum class Window {
        Dialog,   // Qt::Dialog, customised title bar with the close button only
        Tool,     // the same, kept on top of the other windows
    };
    enum class Drag {
        None,      // moved by its title bar only
        Guarded,   // a single step of more than 500 px is ignored
        Unguarded, // every move is applied
    };
    enum class Keys {
        Standard,                    // no handling: Escape rejects, Return presses the default button
        SwallowAll,                  // every key is eaten
        EscapeCloses,                // Escape runs `keyAction`, everything else is eaten
        EscapeWithoutModifiersCloses,// the same, but only for a bare Escape
        ReturnApplies,               // Return or keypad Enter runs `keyAction`, everything else is eaten
    };

    Window window = Window::Dialog;
    Drag drag = Drag::Guarded;
    bool centre = true;              // centre over `centreOver` (default: the parent) on every show
    QPointer<QWidget> centreOver;    // null: the dialog's parent
    QPoint centreOffset;             // added after centring
    Keys keys = Keys::Standard;
    std::function<void()> keyAction; // the close or apply action of the key variant
    bool hideWhenInactive = false;   // hide when neither it nor its parent's window is active

    // A movable dialog centred over its parent.
    static DialogFrameOptions dialogFrame(Keys keys = Keys::Standard, std::function<void()> action = {});
    // A tool window: on top, placed by its owner, moved by its title bar, hidden
    // when the program's windows lose the focus.
    static DialogFrameOptions toolWindowFrame(Keys keys = Keys::Standard, std::function<void()> action = {});
};

class DialogFrame : public QObject {
    Q_OBJECT
public:
    // Sets the window flags and installs the filter, owned by `dialog`.
    static DialogFrame* install(QWidget* dialog, const DialogFrameOptions& options);
    // The frame installed on `dialog`, or null.
    static DialogFrame* of(const QWidget* dialog);

    static Qt::WindowFlags windowFlags(DialogFrameOptions::Window window);

    const DialogFrameOptions& options() const { return opts; }
    // Press position inside the dialog; meaningless before the first press.
    int pressX = 0;
    int pressY = 0;

    // Where `dialog` goes when centred by these options; false
    // when it has nothing to centre over (Qt's placement stays).
    // An owner that is not shown hands the centring to its nearest shown
    // ancestor, or to the primary screen; the position then lies wholly on
    // the screen that holds the owner.
    bool centredPosition(const QWidget* dialog, QPoint* pos) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DialogFrame(QWidget* dialog, const DialogFrameOptions& options);
    bool handleKey(class QKeyEvent* event);
    void hideIfInactive();
    // `pos` moved as little as puts the dialog wholly into `room`.
    static QPoint onScreen(QPoint pos, const QWidget* dlg, const QRect& room);

    QWidget* dialog;
    DialogFrameOptions opts;
    bool dragging = false; // a press on the dialog itself is held
};
