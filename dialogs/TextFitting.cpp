/*
 * Fits text by measuring it at falling font sizes, half a point at a time, until one fits. A
 * public fit function attaches a helper object to the widget as its child, and a dynamic property
 * on the widget keeps a second call from adding another. The helpers start from the size first
 * seen rather than the current one, so text can grow back when room returns. Their own changes to
 * font, text or titles can trigger the signals and events they listen to, which the m_fitting
 * flags keep from re-entering fit().
 */
#include "dialogs/TextFitting.h"

#include <QAbstractItemModel>
#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QEvent>
#include <QFontInfo>
#include <QHash>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPointer>
#include <QVariant>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextDocument>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

namespace textfitting {

namespace {

int comboTextRoom(QComboBox* combo)
{
    // The style decides how much of the box the arrow and frame take, so it is asked for the edit
    // field's rectangle; 2 pixels of its width are then held back.
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    opt.frame = combo->hasFrame();
    opt.iconSize = combo->iconSize();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    return field.width() - 2;
}

int widestItem(QComboBox* combo, const QFont& font)
{
    const QFontMetrics fm(font, combo);
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i) {
        int w = fm.horizontalAdvance(combo->itemText(i));
        // An icon shares the field with the text, so its width and 4 pixels count towards the
        // item.
        if (!combo->itemIcon(i).isNull())
            w += combo->iconSize().width() + 4;
        widest = qMax(widest, w);
    }
    return widest;
}

} // namespace

namespace {

// Refits a combo box when it is resized, its items change or the language does.
class ComboFitter : public QObject {
public:
    explicit ComboFitter(QComboBox* combo) : QObject(combo), m_combo(combo)
    {
        // pointSizeF() is -1 for a font set in pixels; QFontInfo then gives the point size in use.
        m_base = combo->font().pointSizeF() > 0 ? combo->font().pointSizeF() : QFontInfo(combo->font()).pointSizeF();
        combo->installEventFilter(this);
        QAbstractItemModel* model = combo->model();
        connect(model, &QAbstractItemModel::rowsInserted, this, &ComboFitter::fit);
        connect(model, &QAbstractItemModel::dataChanged, this, &ComboFitter::fit);
        connect(model, &QAbstractItemModel::modelReset, this, &ComboFitter::fit);
    }

    bool fit()
    {
        QComboBox* combo = m_combo;
        if (!combo || m_fitting)
            return true;
        // Busy from here: setFont() can bring a resize event, and the filter would call fit()
        // again in the middle.
        m_fitting = true;
        QFont font = combo->font();
        const int room = comboTextRoom(combo);
        bool fits = false;
        // From a base of 9 the sizes tried are 9, 8.5, 8, 7.5 and 7.
        double size = m_base;
        for (; size >= kMinimumPointSize; size -= 0.5) {
            font.setPointSizeF(size);
            if ((fits = widestItem(combo, font) <= room))
                break;
        }
        font.setPointSizeF(fits ? size : kMinimumPointSize);
        if (font != combo->font())
            combo->setFont(font);
        m_fitting = false;
        return fits;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::LanguageChange)
            fit();
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QComboBox> m_combo;
    double m_base = 0;
    bool m_fitting = false;
};

// Refits a header's titles when a section is resized or a title changes.
class HeaderFitter : public QObject {
public:
    explicit HeaderFitter(QHeaderView* header) : QObject(header), m_header(header)
    {
        header->setTextElideMode(Qt::ElideRight);
        connect(header, &QHeaderView::sectionResized, this, &HeaderFitter::fit);
        connect(header->model(), &QAbstractItemModel::headerDataChanged, this, &HeaderFitter::fit);
        header->installEventFilter(this);
    }

    void fit()
    {
        QHeaderView* header = m_header;
        QAbstractItemModel* model = header ? header->model() : nullptr;
        if (!model || m_fitting)
            return;
        m_fitting = true;
        const Qt::Orientation o = header->orientation();
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int i = 0; i < header->count(); ++i) {
            const QString text = model->headerData(i, o, Qt::DisplayRole).toString();
            // The font is taken once per section index, before the first shrink. Later the model
            // returns the fitted font for this role, and starting from that would keep the title
            // from growing back.
            if (!m_base.contains(i)) {
                const QVariant f = model->headerData(i, o, Qt::FontRole);
                m_base.insert(i, f.isValid() ? qvariant_cast<QFont>(f) : header->font());
            }
            QFont font = m_base.value(i);
            const double base = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
            const int room = header->sectionSize(i) - 2 * margin;
            bool fits = text.isEmpty();
            // If no size fits, the font stays at the last one tried, for instance 7 from a base of
            // 9.
            for (double size = base; size >= kMinimumPointSize && !fits; size -= 0.5) {
                font.setPointSizeF(size);
                fits = QFontMetrics(font, header).horizontalAdvance(text) <= room;
            }
            if (model->headerData(i, o, Qt::FontRole) != QVariant(font))
                model->setHeaderData(i, o, font, Qt::FontRole);
            const QString tip = fits ? QString() : text;
            if (model->headerData(i, o, Qt::ToolTipRole).toString() != tip)
                model->setHeaderData(i, o, tip, Qt::ToolTipRole);
        }
        m_fitting = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::LanguageChange)
            fit();
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QHeaderView> m_header;
    QHash<int, QFont> m_base;
    bool m_fitting = false;
};

} // namespace

bool fitComboItems(QComboBox* combo)
{
    if (!combo)
        return true;
    // The cast relies on textFitter holding a ComboFitter on a combo box. A repeated call refits
    // from the base size already recorded.
    if (auto* fitter = qvariant_cast<QObject*>(combo->property("textFitter")))
        return static_cast<ComboFitter*>(fitter)->fit();
    auto* fitter = new ComboFitter(combo);
    combo->setProperty("textFitter", QVariant::fromValue<QObject*>(fitter));
    return fitter->fit();
}

void fitHeaderSections(QHeaderView* header)
{
    // The helper's constructor connects to the model, so a header without one gets no helper; call
    // again once it has a model.
    if (!header || !header->model())
        return;
    if (auto* fitter = qvariant_cast<QObject*>(header->property("textFitter"))) {
        static_cast<HeaderFitter*>(fitter)->fit();
        return;
    }
    auto* fitter = new HeaderFitter(header);
    header->setProperty("textFitter", QVariant::fromValue<QObject*>(fitter));
    fitter->fit();
}

namespace {

// Shows as much of a text as the box holds while keeping all of it in m_whole. Text set by other
// code replaces m_whole through textChanged(); text set by fit() does not, or an elision would
// shorten the stored text for good.
class TextBoxFitter : public QObject {
public:
    explicit TextBoxFitter(QTextEdit* box)
        : QObject(box), m_box(box), m_base(QFontInfo(box->font()).pointSizeF()), m_whole(box->toPlainText())
    {
        // A narrow box needs its width for the text more than for a margin.
        box->document()->setDocumentMargin(1);
        // The viewport is watched rather than the box, as fit() measures against the viewport's
        // size.
        box->viewport()->installEventFilter(this);
        connect(box->document(), &QTextDocument::contentsChanged, this, &TextBoxFitter::textChanged);
    }

    void fit()
    {
        // Cleared first, so a resize caused by this very fit can schedule another pass.
        m_scheduled = false;
        QTextEdit* box = m_box;
        if (!box || m_fitting)
            return;
        m_fitting = true;
        const int width = box->viewport()->width();
        int height = box->viewport()->height();
        // A box with a height limit is measured at its tallest: a maximum of 60 with a frame of 1
        // gives 58, even if the viewport is lower now.
        if (box->maximumHeight() < QWIDGETSIZE_MAX)
            height = qMax(height, box->maximumHeight() - 2 * box->frameWidth());
        QFont font = box->font();
        bool fits = false;
        double size = m_base;
        for (; size >= kMinimumPointSize; size -= 0.5) {
            font.setPointSizeF(size);
            if ((fits = wholeWordsFit(m_whole, font, width, height)))
                break;
        }
        font.setPointSizeF(fits ? size : kMinimumPointSize);
        box->setWordWrapMode(QTextOption::WordWrap);
        if (box->font() != font)
            box->setFont(font);
        const QString shown = fits ? m_whole : elided(font, width, height);
        if (box->toPlainText() != shown)
            box->setPlainText(shown);
        box->setToolTip(fits ? QString() : m_whole);
        // wholeText() reads this property, so it needs no access to the helper.
        box->setProperty("wholeText", m_whole);
        m_fitting = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            schedule();
        return QObject::eventFilter(watched, event);
    }

private:
    // A text set from outside is the whole text; the box may show less of it.
    void textChanged()
    {
        if (m_fitting || !m_box)
            return;
        m_whole = m_box->toPlainText();
        fit();
    }

    // A new font resizes the box while it is fitted: fit again once the
    // layout has settled, from the size it then has.
    void schedule()
    {
        if (m_scheduled)
            return;
        m_scheduled = true;
        // With `this` as context, a queued call is dropped if the helper is destroyed first.
        QMetaObject::invokeMethod(this, [this] { fit(); }, Qt::QueuedConnection);
    }

    // As many whole words as fit, the last line ending in an ellipsis; of a
    // word that does not fit there, as much as does.
    QString elided(const QFont& font, int width, int height) const
    {
        const QChar ellipsis(0x2026);
        // Line breaks and runs of spaces become single spaces here, so the elided text is one
        // paragraph.
        const QStringList words = m_whole.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QString kept;
        int next = 0;
        for (; next < words.size(); ++next) {
            const QString longer = kept.isEmpty() ? words[next] : kept + QLatin1Char(' ') + words[next];
            if (!fitsWithEllipsis(longer, font, width, height))
                break;
            kept = longer;
        }
        if (next < words.size()) {
            // The rest of the last line, if any, takes the start of the next word.
            const QString lead = kept.isEmpty() ? QString() : kept + QLatin1Char(' ');
            const QString word = words[next];
            // If "Load the" fits and "Load the model" does not, this tries "mode", "mod", "mo" and
            // "m" after "Load the ". With "mo" fitting, the result is "Load the mo…"; with none,
            // "Load the…". If not even one letter of the first word fits, the ellipsis stands
            // alone.
            for (int n = word.size() - 1; n > 0; --n) {
                if (fitsWithEllipsis(lead + word.left(n), font, width, height)) {
                    kept = lead + word.left(n);
                    break;
                }
            }
        }
        return kept + ellipsis;
    }

    // The ellipsis must end a line of text, not stand on a line of its own.
    bool fitsWithEllipsis(const QString& head, const QFont& font, int width, int height) const
    {
        QTextDocument probe;
        if (!layOut(probe, head + QChar(0x2026), font, width, height))
            return false;
        const QTextLayout* last = probe.lastBlock().layout();
        // The ellipsis sits at index head.size(). With a head of 8 characters, a last line
        // starting at 5 holds text before it and passes, while one starting at 8 holds the
        // ellipsis alone and fails.
        return last->lineCount() > 0 && last->lineAt(last->lineCount() - 1).textStart() < head.size();
    }

    bool wholeWordsFit(const QString& text, const QFont& font, int width, int height) const
    {
        QTextDocument probe;
        return layOut(probe, text, font, width, height);
    }

    // Lays the text out in the probe as the box would; true when it fits.
    bool layOut(QTextDocument& probe, const QString& text, const QFont& font, int width, int height) const
    {
        // Measured as the box draws: at its screen's resolution.
        probe.documentLayout()->setPaintDevice(m_box->viewport());
        probe.setDocumentMargin(m_box->document()->documentMargin());
        probe.setDefaultFont(font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        probe.setDefaultTextOption(option);
        probe.setPlainText(text);
        probe.setTextWidth(width);
        // Word wrap does not break inside a word, so a word wider than the box shows up as an
        // ideal width beyond `width`; the height alone would miss it.
        return probe.idealWidth() <= width && probe.size().height() <= height;
    }

    QPointer<QTextEdit> m_box;
    double m_base;
    QString m_whole;
    bool m_fitting = false;
    bool m_scheduled = false;
};

} // namespace

QString wholeText(const QTextEdit* box)
{
    if (!box)
        return QString();
    const QVariant whole = box->property("wholeText");
    // A box that was never fitted has no such property, and its own text is the whole.
    return whole.isValid() ? whole.toString() : box->toPlainText();
}

void fitTextBox(QTextEdit* box)
{
    if (!box || box->property("textFitted").toBool())
        return;
    // One helper is enough, as it refits by itself on a resize or a new text. The box deletes it
    // as its parent.
    box->setProperty("textFitted", true);
    (new TextBoxFitter(box))->fit();
}

} // namespace textfitting
