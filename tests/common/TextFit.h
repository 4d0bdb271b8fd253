#pragma once
// Finds the widgets of a shown window whose text does not fit the room the
// layout gives them: cut labels, button texts, group titles, value fields,
// combo box items, table and list headers, and words broken in text boxes.
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTranslator>
#include <QWidget>

namespace textfit {

// The options the box paints itself with, as Qt fills them in.
struct PaintedCombo : QComboBox {
    static QStyleOptionComboBox options(const QComboBox* combo)
    {
        QStyleOptionComboBox opt;
        (combo->*&PaintedCombo::initStyleOption)(&opt);
        return opt;
    }
};

// Items of a combo box whose text is wider than the text field the box
// paints; an elided item that carries its whole text as tool tip counts as
// fitting.
inline QStringList clippedItems(QComboBox* combo)
{
    QStringList out;
    const QStyleOptionComboBox opt = PaintedCombo::options(combo);
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    const QFontMetrics fm = combo->fontMetrics();
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        int room = field.width() - 2; // the label is drawn one pixel in from each side
        if (!combo->itemIcon(i).isNull())
            room -= combo->iconSize().width() + 4;
        const bool elided = combo->itemData(i, Qt::ToolTipRole).toString() == text && text.size() > 1;
        if (!text.isEmpty() && fm.horizontalAdvance(text) > room && !elided)
            out << text;
    }
    return out;
}

// Header sections whose title is wider than the section, or that lie beyond
// the header's visible width; a section that shows its whole title as tool tip
// and elides it counts as fitting.
inline QStringList clippedSections(QHeaderView* header)
{
    QStringList out;
    QAbstractItemModel* model = header->model();
    if (!model)
        return out;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i))
            continue;
        const QString text = model->headerData(i, header->orientation(), Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        const QVariant fontData = model->headerData(i, header->orientation(), Qt::FontRole);
        const QFont font = fontData.isValid() ? qvariant_cast<QFont>(fontData) : header->font();
        const QFontMetrics fm(font, header);
        const int size = header->sectionSize(i);
        const int start = header->sectionViewportPosition(i);
        const int room = header->orientation() == Qt::Horizontal ? header->viewport()->width()
                                                                 : header->viewport()->height();
        const bool tipped = model->headerData(i, header->orientation(), Qt::ToolTipRole).toString() == text;
        const bool fits = fm.horizontalAdvance(text) + 2 * margin <= size || (tipped && header->textElideMode() != Qt::ElideNone);
        if (!fits || start < 0 || start + size > room)
            out << text;
    }
    return out;
}

// Lines of a wrapping text box that end inside a word, and text below its
// visible height.
inline bool brokenOrCut(QTextEdit* edit)
{
    QTextDocument* doc = edit->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const QString text = block.text();
        for (int l = 0; l + 1 < layout->lineCount(); ++l) {
            const int end = layout->lineAt(l).textStart() + layout->lineAt(l).textLength();
            if (end > 0 && end < text.size() && !text.at(end - 1).isSpace() && !text.at(end).isSpace()
                && text.at(end - 1) != '-')
                return true;
        }
        for (int l = 0; l < layout->lineCount(); ++l)
            if (layout->lineAt(l).naturalTextWidth() > edit->viewport()->width() + 0.5)
                return true;
    }
    return doc->size().height() > edit->viewport()->height() + 1;
}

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
                : fm.size(0, label->text()).width() <= label->contentsRect().width();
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
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            const QStringList items = clippedItems(combo);
            if (!items.isEmpty() || (!inside && combo->count() > 0))
                out << name + " \"" + (items.isEmpty() ? combo->currentText() : items.join("\", \"")) + "\"";
        } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
            const QStringList sections = clippedSections(header);
            if (!sections.isEmpty())
                out << (name.isEmpty() ? header->parentWidget()->objectName() + " header" : name) + " \""
                        + sections.join("\", \"") + "\"";
        } else if (auto* text = qobject_cast<QTextEdit*>(w)) {
            // A fixed box: read-only, no scroll bar to reach the rest.
            const bool fixed = text->isReadOnly() && text->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
            if (fixed && !text->toPlainText().isEmpty() && (brokenOrCut(text) || !inside))
                out << name + " \"" + text->toPlainText() + "\"";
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
