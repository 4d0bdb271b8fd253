#pragma once
// Input as a user's arrives: through the window system to the widget's
// window, past the application's event filters, modality and shortcuts. A
// test of what a user does while a dialog or a run is open sends it this way;
// QTest's QWidget overloads hand the event straight to the widget and skip
// all of that.
#include <Qt>

class QPoint;
class QString;
class QStringList;
class QWidget;

namespace windowinput {

// Whether a window manager manages the test's screen (TEST_WM): it frames,
// places and focuses the windows in its own time.
bool windowManagerRuns();

// Whether `widget` is shown and its window mapped where the user sees it:
// what a user can act on.
bool standsOnScreen(const QWidget* widget);

// A left click in the middle of `widget`, sent to its top-level window.
void clickThroughWindow(QWidget* widget);
// The same at `at`, in `widget`'s coordinates (a cell of a list, a box in a row).
void clickThroughWindow(QWidget* widget, const QPoint& at);
// The pointer moved over the middle of `widget` on screen and the left
// button pressed and released there through XTest, as a user's hand does:
// the X server gives the click to whichever window is on top at that point,
// not necessarily `widget`'s.
void clickThroughXServer(QWidget* widget);
// Where the X server has `at`, in `widget`'s coordinates, on screen now:
// where a user's hand goes, though Qt may not have heard yet that a window
// manager moved the window.
QPoint onScreenInXServer(const QWidget* widget, const QPoint& at);
// A double click at `at`, in `widget`'s coordinates.
void doubleClickThroughWindow(QWidget* widget, const QPoint& at);

// A key pressed and released once `widget`'s window has the keyboard (waited
// for, failing the test if it never comes): shortcuts first.
void keyThroughWindow(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Types `text` (Latin-1), a key press and release a character, into the
// window of `widget`, which must have the keyboard focus: keys go where the
// focus is, not to the widget named.
void typeThroughWindow(QWidget* widget, const QString& text);

// The keyboard given to `widget`'s window by the X server (SetInputFocus),
// then a key pressed and released there as the server delivers it, without
// waiting for Qt to see either: a user's key that comes just as another
// window is about to take the keyboard. Safe inside an event handler.
void keyThroughWindowSystem(QWidget* widget, Qt::Key key);

// A key pressed and released through XTest, as a user's keyboard gives it:
// it goes wherever the X server has the keyboard now, a window of ours or
// not. The server has it when this returns.
void keyThroughXServer(Qt::Key key);
// The pointer moved to `global` on screen through XTest, as a user's hand.
void movePointerThroughXServer(const QPoint& global);
// Whether the X server gives the keyboard to `widget`'s window now: where a
// user's key goes, whatever Qt has been told of it so far.
bool hasKeyboardInXServer(const QWidget* widget);

// What came of a drop through the X server.
struct XdndOutcome {
    bool accepted = false; // the window under the pointer took the drag (XdndStatus)
    bool asked = false;    // it asked for the dropped names (the selection's text/uri-list)
    bool finished = false; // it said the drop was done with (XdndFinished)
};
// Files dragged from another program and dropped at `at` in `widget` on
// screen, as a file manager does it through the X server (XDND): the
// window on top at that point gets the drag, and its answers come back to
// the dragging program, which gives the names when asked. The test's event
// loop runs meanwhile, so the window can answer; a minute without an end
// only guards against a hang.
XdndOutcome dropThroughXServer(QWidget* widget, const QPoint& at, const QStringList& paths);

// Whether Qt knows the frame a window manager put around `widget`'s window;
// true at once with none running. Until then Qt places the window by its
// body, and a drag or a move lands the frame's height off.
bool frameKnown(const QWidget* widget);

// The close button of the window's frame: the window manager's close request
// (WM_DELETE_WINDOW) sent through the test's own X server.
void closeThroughWindowSystem(QWidget* widget);

} // namespace windowinput
