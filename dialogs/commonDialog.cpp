#include "dialogs/commonDialog.h"

#include "dialogs/DialogFrame.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace {

// A path keeps its start and, when it takes no more than two thirds of the
// room, its file name whole; the folders between lose their middle.
QString elideWord(const QString& word, const QFontMetrics& fm, int width)
{
    const int slash = std::max(word.lastIndexOf(QLatin1Char('/')), word.lastIndexOf(QLatin1Char('\\')));
    if (slash > 0) {
        const QString name = word.mid(slash);
        const int nameWidth = fm.horizontalAdvance(name);
        if (nameWidth <= width * 2 / 3)
            return fm.elidedText(word.left(slash), Qt::ElideMiddle, width - nameWidth) + name;
    }
    return fm.elidedText(word, Qt::ElideMiddle, width);
}

// Chinese and Japanese run without spaces and wrap between any two characters:
// such text is never cut.
bool wrapsAnywhere(QChar c)
{
    switch (c.script()) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
        return true;
    default:
        // CJK punctuation and full-width forms.
        return (c.unicode() >= 0x3000 && c.unicode() <= 0x303f) || (c.unicode() >= 0xff00 && c.unicode() <= 0xffef);
    }
}

// Every run of text that cannot wrap (between spaces, line breaks and CJK
// characters) and is wider than `width` loses its middle; the rest stays.
QString elideLongWords(const QString& text, const QFontMetrics& fm, int width)
{
    QString out;
    out.reserve(text.size());
    int start = 0;
    while (start < text.size()) {
        int end = start;
        while (end < text.size() && !text[end].isSpace() && !wrapsAnywhere(text[end]))
            ++end;
        const QString word = text.mid(start, end - start);
        out += fm.horizontalAdvance(word) > width ? elideWord(word, fm, width) : word;
        while (end < text.size() && (text[end].isSpace() || wrapsAnywhere(text[end])))
            out += text[end++];
        start = end;
    }
    return out;
}

// Lays `dialog` out at its present size. One not shown yet hears nothing of
// a new size below its own layout: each widget's layout after its parent's.
void layOut(QWidget* dialog)
{
    if (dialog->isVisible()) {
        if (dialog->layout())
            dialog->layout()->activate();
        return;
    }
    QList<QWidget*> widgets = dialog->findChildren<QWidget*>();
    widgets.prepend(dialog);
    for (QWidget* widget : widgets) {
        if (widget->layout()) {
            widget->layout()->invalidate();
            widget->layout()->activate();
        }
    }
}

} // namespace

commonDialog::commonDialog(QWidget* parent) : QDialog(parent), indicator(nullptr)
{
    build();
}

commonDialog::commonDialog(QWidget* parent, QString p_message, int p_type, bool p_OkVisible, bool p_cancelVisible,
                           bool p_yesVisible, bool p_noVisible, bool p_delay)
    : QDialog(parent), indicator(nullptr)
{
    build();
    if (!p_message.isEmpty())
        setDialogContents(p_message, p_type, p_OkVisible, p_cancelVisible, p_yesVisible, p_noVisible, p_delay);
    exec();
}

void commonDialog::build()
{
    ui.setupUi(this);
    auto* spinnerLayout = new QHBoxLayout(ui.delay);
    spinnerLayout->addWidget(&indicator);
    indicator.setAnimationDelay(100);
    ui.checkBox->hide();

    connect(ui.buttonOK, &QPushButton::clicked, this, &commonDialog::clickOk);
    connect(ui.buttonCancel, &QPushButton::clicked, this, &commonDialog::clickCancel);
    connect(ui.buttonYes, &QPushButton::clicked, this, &commonDialog::clickYes);
    connect(ui.buttonNo, &QPushButton::clicked, this, &commonDialog::clickNo);
    connect(ui.checkBox, &QCheckBox::clicked, this, &commonDialog::clickCheckbox);

    setModal(true);
    // A message must be answered with a button, so keys do nothing there; a
    // job's progress that offers Cancel takes Escape as Cancel, as every
    // other progress window does.
    DialogFrame::install(this, DialogFrameOptions::dialogFrame(DialogFrameOptions::Keys::EscapeCloses, [this] {
        const bool progress = !ui.progressBar->isHidden() || !ui.delay->isHidden();
        if (progress && !ui.buttonCancel->isHidden())
            clickCancel();
    }));
    setWindowTitle(tr("PLOVA"));
    setWindowIcon(QIcon());
}

void commonDialog::reUI()
{
    ui.retranslateUi(this);
}

void commonDialog::setDialogContents(QString p_message, int p_type, bool p_OkVisible, bool p_cancelVisible,
                                     bool p_yesVisible, bool p_noVisible, bool p_delay)
{
    ui.progressBar->hide();
    ui.delay->hide();
    ui.img_confirm->hide();
    ui.img_alert->hide();
    ui.img_error->hide();
    ui.img_info->hide();

    cancelClicked = okClicked = yesClicked = noClicked = false;

    ui.Message->setText(p_message);

    ui.buttonOK->setVisible(p_OkVisible);
    ui.buttonCancel->setVisible(p_cancelVisible);
    ui.buttonYes->setVisible(p_yesVisible);
    ui.buttonNo->setVisible(p_noVisible);

    if (p_delay) {
        ui.delay->show();
        indicator.startAnimation();
    } else {
        ui.delay->hide();
        indicator.stopAnimation();
    }

    switch (p_type) {
    case 1:
        ui.img_info->show();
        break;
    case 2:
        ui.img_alert->show();
        break;
    case 3:
        ui.img_error->show();
        break;
    case 4:
        ui.img_confirm->show();
        break;
    case 5:
        ui.progressBar->setValue(0);
        ui.progressBar->show();
        break;
    default:
        break;
    }
    // Measured with the icon, bar and buttons of this call in place, and
    // before a first show: a window that grows once mapped waits for a
    // window manager's answer, and a click meanwhile lands where the box
    // was laid out before.
    if (!isVisible()) {
        ensurePolished();
        if (!testAttribute(Qt::WA_Resized))
            adjustSize();
    }
    fitMessage(p_message);
    show();
}

void commonDialog::fitMessage(const QString& message)
{
    QLabel* label = ui.Message;
    layOut(this);
    const QScreen* screen = windowHandle() && windowHandle()->screen() ? windowHandle()->screen()
                                                                       : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    const QFontMetrics fm = label->fontMetrics();
    const int labelExtra = label->width() - label->contentsRect().width();
    const int textNow = label->contentsRect().width();
    const int besides = width() - label->width();
    // A caller that fixed the width keeps it; the text wraps within it.
    const bool widthFixed = minimumWidth() == maximumWidth();
    const bool sizeFixed = widthFixed || minimumHeight() == maximumHeight();
    // A pixel of slack: the label lays text out in fractions the metrics round.
    const int textMost =
        widthFixed ? textNow - 1 : std::max(textNow, std::min(widestMessage, room.width() - besides - labelExtra)) - 1;
    const QString shown = elideLongWords(message, fm, textMost);
    if (shown != message)
        label->setText(shown);

    int widest = 0;
    for (const QString& line : shown.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line) + 1);
    const int labelWidth = std::max(textNow, std::min(widest, textMost + 1)) + labelExtra;
    QSize want(std::max(width(), besides + labelWidth), height());
    bool grew = false;
    // The layout may hand the label less than the dialog grew by: measure again.
    // Half a line of air above and below a text that needed more room.
    const int air = fm.height();
    for (int round = 0; round < 3; ++round) {
        const int needed = label->heightForWidth(round == 0 ? labelWidth : label->width());
        const int missing = needed + (needed > label->height() ? air : 0) - label->height();
        if (round > 0 && missing <= 0)
            break;
        want.setHeight(want.height() + std::max(0, missing));
        want = want.boundedTo(room.size());
        if (want == size())
            break;
        if (sizeFixed)
            setFixedSize(want);
        else
            resize(want);
        grew = true;
        layOut(this);
    }
    // Grown from its top-left corner: put it back over its parent.
    const DialogFrame* frame = DialogFrame::of(this);
    QPoint pos;
    if (grew && frame && isVisible() && frame->options().centre && frame->centredPosition(this, &pos))
        move(pos);
}

void commonDialog::setCheckbox(bool p_checkboxVisible, QString p_message, bool p_check)
{
    if (p_checkboxVisible)
        checkboxChecked = p_check;
    ui.checkBox->setVisible(p_checkboxVisible);
    ui.checkBox->setText(p_message);
    ui.checkBox->setChecked(p_check);
}

void commonDialog::setProgressValue(int value)
{
    ui.progressBar->setValue(value);
    repaint();
}

void commonDialog::clickCancel()
{
    cancelClicked = true;
    emit clickCancelSig();
    close();
}

void commonDialog::closeEvent(QCloseEvent* event)
{
    const bool answered = cancelClicked || okClicked || yesClicked || noClicked;
    if (!answered && isVisible() && ui.buttonCancel->isVisible()) {
        cancelClicked = true;
        emit clickCancelSig();
    }
    QDialog::closeEvent(event);
}

void commonDialog::clickOk()
{
    okClicked = true;
    emit clickOkSig();
    close();
}

void commonDialog::clickYes()
{
    yesClicked = true;
    emit clickYesSig();
    close();
}

void commonDialog::clickNo()
{
    noClicked = true;
    emit clickNoSig();
    close();
}

void commonDialog::clickCheckbox()
{
    checkboxChecked = ui.checkBox->isChecked();
}
