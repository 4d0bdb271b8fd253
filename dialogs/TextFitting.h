#pragma once
// Keeps texts whole in the room a form gives them, without resizing the
// form: a smaller font where the text is too wide, and where even the
// smallest readable size is not enough, the text elided with the whole of it
// as tool tip.
#include <QString>

class QComboBox;
class QHeaderView;
class QTextEdit;

namespace textfitting {

// The smallest point size a fitted text goes down to.
constexpr double kMinimumPointSize = 7.0;

// Shrinks the combo box's font until its widest item fits the text field,
// now and whenever the box is resized, its items change or the language does.
// Returns false when the widest does not fit even at the smallest size.
bool fitComboItems(QComboBox* combo);

// Fits every section title of the header into its section, now and whenever
// a section is resized or a title changes: a smaller font for that section,
// or the title elided with the whole title as tool tip.
void fitHeaderSections(QHeaderView* header);

// Keeps the text of a fixed, read-only text box in whole words within the
// box's width and height, the largest font first; refits whenever the box
// or its text changes. A text too long even at the smallest size shows the
// whole words of the lines that fit, the last line ending in "…", and the
// whole text as tool tip.
void fitTextBox(QTextEdit* box);

// The text last set on a fitted box, whatever part of it the box shows.
QString wholeText(const QTextEdit* box);

} // namespace textfitting
