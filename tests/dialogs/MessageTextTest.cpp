// What the message dialog shows of its text: names with markup as written,
// long texts whole (the dialog grows and wraps), long paths cut in the middle.
#include "dialogs/MessagePresenter.h"
#include "dialogs/commonDialog.h"
#include "common/Shots.h"

#include "GuiWait.h"
#include "common/TextFit.h"

#include <QAccessible>
#include <QApplication>
#include <QDesktopWidget>
#include <QDir>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTimer>
#include <QTranslator>
#include <functional>

namespace {

// Runs `f` on the modal message dialog as soon as it is up and exposed.
void whenModal(std::function<void(commonDialog*)> f)
{
    QTimer::singleShot(0, [f] {
        auto* d = qobject_cast<commonDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) {
            QTimer::singleShot(10, [f] { whenModal(f); });
            return;
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d, 60000));
        f(d);
    });
}

// The text a reader of the screen gets from the label: rich text is read as it renders.
QString readOut(QLabel* label)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(label);
    return face ? face->text(QAccessible::Name) : QString();
}

// Shown, at the size the dialog asked for. Under load the window system can
// report the dialog's first size once more after it appears; it then settles.
// Call right after filling the dialog, before the event loop runs.
bool shownSettled(commonDialog& d)
{
    const QSize asked = d.size();
    return QTest::qWaitForWindowExposed(&d, 60000) && QTest::qWaitFor([&] { return d.size() == asked; }, 60000);
}

// The label's text wraps inside the room the layout gives it, and that room lies inside the dialog.
void expectWholeText(commonDialog& d)
{
    QLabel* label = d.ui.Message;
    EXPECT_LE(label->heightForWidth(label->width()), label->height())
        << "label " << label->width() << " x " << label->height() << ", dialog " << d.width() << " x " << d.height();
    EXPECT_TRUE(d.rect().contains(QRect(label->mapTo(&d, QPoint(0, 0)), label->size())));
    const QFontMetrics fm = label->fontMetrics();
    // Runs that cannot wrap: between spaces and Chinese characters.
    const QRegularExpression wraps(QString::fromUtf8("[\\s\\x{3000}-\\x{303f}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]+"));
    for (const QString& word : label->text().split(wraps, Qt::SkipEmptyParts))
        EXPECT_LE(fm.horizontalAdvance(word), label->contentsRect().width()) << word.toStdString();
    for (const QString& cut : textfit::clipped(&d))
        EXPECT_FALSE(cut.startsWith("Message ")) << cut.toStdString();
}

TEST(MessageText, APrintersNameWithMarkupShowsAsWritten)
{
    QTranslator english;
    ASSERT_TRUE(english.load("morvap_en", QCoreApplication::applicationDirPath() + "/languages"));
    QCoreApplication::installTranslator(&english);

    const QString name = "<b>BOLD</b><img src=x><a href=http://127.0.0.1:9/>link</a>";
    Qt::TextFormat format = Qt::AutoText;
    QString text, spoken;
    bool laidOutAsRichText = true;
    whenModal([&](commonDialog* d) {
        format = d->ui.Message->textFormat();
        text = d->ui.Message->text();
        spoken = readOut(d->ui.Message);
        // A label lays rich text out in a document of its own; plain text needs none.
        laidOutAsRichText = d->ui.Message->findChild<QTextDocument*>() != nullptr;
        testsupport::saveShot(d, "markup_name", "dialogs");
        d->ui.buttonOK->click();
    });
    showMessage(nullptr, "morvaP", "MainMsgJ", MsgAlert, BtnOk, {name, "127.0.0.5"});
    QCoreApplication::removeTranslator(&english);

    const QString expected = "Cannot connect to the printer " + name
        + " (127.0.0.5). Check that it is switched on and connected to the network.";
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(text.toStdString(), expected.toStdString());
    EXPECT_EQ(spoken.toStdString(), expected.toStdString()) << "rendered as markup, it reads \"BOLDlink\"";
    EXPECT_FALSE(laidOutAsRichText);
}

struct FitCase {
    const char* name;
    QString text;
    QSize fixedSize;      // valid: the caller fixes the size first
    bool grows;           // larger than the form's 347 x 150
    const char* lastLine; // must be there, whole
};

void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.name;
}

QString longPath()
{
    QString path = "/home/user";
    for (int i = 0; path.size() < 300; ++i)
        path += QString("/folder_number_%1_of_a_deep_tree").arg(i);
    return path + "/KV410/recent_profile_setting_value.ini1.1.3";
}

QString manyWords(int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words << QString("word%1").arg(i);
    return words.join(' ');
}

// Notes the widget's size as it shows.
struct SizeAtShow : QObject {
    SizeAtShow(QWidget* widget, QSize* size) : size(size) { widget->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !size->isValid())
            *size = static_cast<QWidget*>(watched)->size();
        return false;
    }
    QSize* size;
};

class MessageFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(MessageFit, TheWholeTextShows)
{
    const FitCase& c = GetParam();
    commonDialog d(nullptr);
    if (c.fixedSize.isValid())
        d.setFixedSize(c.fixedSize);
    // The size it maps at: a window that grows after waits for a window
    // manager's answer, and a click meanwhile misses the button it aims at.
    QSize mappedAt;
    SizeAtShow watch(&d, &mappedAt);
    d.setDialogContents(c.text, 2);
    ASSERT_TRUE(shownSettled(d));
    EXPECT_EQ(mappedAt, d.size()) << "the dialog grew after it showed, from " << mappedAt.width() << " x "
                                  << mappedAt.height();
    QTest::qWait(20);
    testsupport::saveShot(&d, QString("fit_") + c.name, "dialogs");

    expectWholeText(d);
    const QString shown = d.ui.Message->text();
    EXPECT_TRUE(shown.endsWith(c.lastLine)) << shown.right(80).toStdString();
    if (c.grows) {
        EXPECT_TRUE(d.width() > 347 || d.height() > 150) << d.width() << " x " << d.height();
    } else {
        EXPECT_EQ(shown, c.text) << "a text that fits is shown unchanged";
        EXPECT_EQ(d.size(), c.fixedSize.isValid() ? c.fixedSize : QSize(347, 150));
    }
    const QRect screen = QApplication::desktop()->availableGeometry(&d);
    EXPECT_LE(d.width(), screen.width());
    EXPECT_LE(d.height(), screen.height());
    EXPECT_LE(d.ui.Message->contentsRect().width(), commonDialog::widestMessage);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MessageFit,
    ::testing::Values(
        FitCase{"short", "Model loaded.", QSize(), false, "Model loaded."},
        FitCase{"longPath", "Cannot read or write the profile file " + longPath() + ". Nothing was changed.", QSize(),
                true, "Nothing was changed."},
        FitCase{"manyWords", manyWords(150) + " Nothing was changed.", QSize(), true, "Nothing was changed."},
        FitCase{"fixedSize", manyWords(80) + " Nothing was changed.", QSize(500, 180), true, "Nothing was changed."},
        FitCase{"lines", "First line\n" + manyWords(10) + "\n\n\n\n\nNothing was changed.", QSize(), true,
                "Nothing was changed."}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

TEST(MessageFit, ALongPathKeepsItsStartAndItsFileName)
{
    commonDialog d(nullptr);
    const QString path = longPath();
    d.setDialogContents("Cannot write the file " + path + ". Check the free space.", 2);
    ASSERT_TRUE(shownSettled(d));
    const QString shown = d.ui.Message->text();
    EXPECT_TRUE(shown.startsWith("Cannot write the file /home/user/fol")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << "cut in the middle";
    EXPECT_TRUE(shown.endsWith("/recent_profile_setting_value.ini1.1.3. Check the free space."))
        << "the file name whole: " << shown.toStdString();
    EXPECT_EQ(d.ui.Message->contentsRect().width() >= commonDialog::widestMessage - 2, true)
        << "widened before cutting: " << d.ui.Message->contentsRect().width();
    expectWholeText(d);
}

TEST(MessageFit, ChineseTextWrapsWholeAndOnlyThePathInItIsCut)
{
    // Chinese runs without spaces; the path sits right inside the sentence.
    QString sentence;
    for (int i = 0; i < 12; ++i)
        sentence += QString::fromUtf8("无法读取或写入配置文件");
    const QString text = sentence + longPath() + QString::fromUtf8("。未做任何更改。");
    commonDialog d(nullptr);
    d.setDialogContents(text, 2);
    ASSERT_TRUE(shownSettled(d));
    testsupport::saveShot(&d, "fit_chinese", "dialogs");
    const QString shown = d.ui.Message->text();
    EXPECT_TRUE(shown.startsWith(sentence + "/home/")) << "the sentence whole";
    EXPECT_TRUE(shown.endsWith(QString::fromUtf8("/recent_profile_setting_value.ini1.1.3。未做任何更改。")));
    EXPECT_EQ(shown.count(QChar(0x2026)), 1) << "only the path is cut";
    expectWholeText(d);
}

TEST(MessageFit, AGrownDialogStaysCentredOverItsParent)
{
    QWidget parent;
    parent.resize(900, 700);
    parent.move(100, 50);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent, 60000));
    commonDialog d(&parent);
    d.setDialogContents(manyWords(120), 1);
    ASSERT_TRUE(shownSettled(d));
    const QPoint dialogCentre = d.frameGeometry().center();
    const QPoint parentCentre = parent.frameGeometry().center();
    EXPECT_LE(std::abs(dialogCentre.x() - parentCentre.x()), 2) << d.width();
    EXPECT_LE(std::abs(dialogCentre.y() - parentCentre.y()), 2) << d.height();
}

} // namespace
