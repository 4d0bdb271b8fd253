#include "dialogs/WindowFont.h"

#include <QApplication>
#include <QFont>

namespace windowfont {

void useForApplication()
{
    QFont font = QApplication::font();
    font.setFamily(family());
    // Where no Arial or metric twin is installed, stay with a sans family.
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
}

} // namespace windowfont
