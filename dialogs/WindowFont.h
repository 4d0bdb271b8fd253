#pragma once
// The family the program's windows are drawn in. A widget whose form names
// no font takes the application's, and that would otherwise be whatever the
// system calls sans-serif: a CJK family on one machine, a wide Latin one on
// another, so texts would be measured, fitted and cut differently on each.
#include <QString>

class QWidget;

namespace windowfont {

// Fontconfig gives Liberation Sans for it, with the same widths.
inline QString family() { return QStringLiteral("Arial"); }

// Makes family() the application's font, keeping the platform's size, so
// every widget the forms leave without a family (or give their parent's
// font) shows in it. Call once, right after the application object exists.
void useForApplication();

// Under a style sheet Qt hands a widget that names no font only part of its
// parent's (a group box's size but not its weight). Gives every such widget
// of `form` its parent's font outright, parents first. Call after the form
// is built.
void keepParentFonts(QWidget* form);

} // namespace windowfont
