#include "dialogs/WindowFont.h"

#include <QApplication>
#include <QFont>
#include <QWidget>

namespace windowfont {

void useForApplication()
{
    QFont font = QApplication::font();
    font.setFamily(family());
    // Where no Arial or metric twin is installed, stay with a sans family.
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
}

void keepParentFonts(QWidget* form)
{
    for (QWidget* w : form->findChildren<QWidget*>()) {
        QWidget* parent = w->parentWidget();
        // Qt's own parts (a combo box's list, a spin box's field) keep Qt's choice.
        if (!parent || w->isWindow() || w->testAttribute(Qt::WA_SetFont)
            || w->objectName().startsWith(QLatin1String("qt_")) || !parent->testAttribute(Qt::WA_StyleSheet))
            continue;
        if (w->font() != parent->font())
            w->setFont(parent->font());
    }
}

} // namespace windowfont
