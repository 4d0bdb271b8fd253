#pragma once
// Finds the widgets of a shown window whose text does not fit the room the
// layout gives them: cut labels, button texts, group titles and value fields.
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTranslator>
#include <QWidget>

namespace textfit {

// The visible widgets of `root` whose text does not fit the room they are given.
inline QStringList clipped(QWidget* root)
{
    QStringList out;
    const QRect visible = root->rect();
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        const QString name = w->objectName();
        const bool inside = visible.contains(QRect(w->mapTo(root, QPoint(0, 0)), w->size()));
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty())
                continue;
            const QFontMetrics fm = label->fontMetrics();
            // A pixel or two short of a tall script's line box cuts no glyph; a hidden line is more.
            const bool fits = label->wordWrap()
                ? label->heightForWidth(label->width()) <= label->height() + fm.height() / 4
                : fm.horizontalAdvance(label->text()) <= label->contentsRect().width();
            if (!fits || !inside)
                out << name + " \"" + label->text() + "\"";
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            if (!button->text().isEmpty() && (button->sizeHint().width() > button->width() || !inside))
                out << name + " \"" + button->text() + "\"";
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // Speeds and temperatures run to three digits.
            const int room = edit->width() - 8;
            const QFontMetrics fm = edit->fontMetrics();
            if (fm.horizontalAdvance(QStringLiteral("000")) > room || fm.horizontalAdvance(edit->text()) > room
                || !inside)
                out << name + " \"" + edit->text() + "\"";
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            if (group->fontMetrics().horizontalAdvance(group->title()) + 8 > group->width() || !inside)
                out << name + " \"" + group->title() + "\"";
        }
    }
    return out;
}

// The program's texts in one language while it lives; "en" is the source text.
class Language {
public:
    Language() = default;
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;
    ~Language() { QCoreApplication::removeTranslator(&m_translator); }

    bool use(const QString& lang)
    {
        if (lang == QLatin1String("en"))
            return true;
        if (!m_translator.load(QCoreApplication::applicationDirPath() + "/languages/morvap_" + lang + ".qm"))
            return false;
        QCoreApplication::installTranslator(&m_translator);
        return true;
    }

private:
    QTranslator m_translator;
};

} // namespace textfit
