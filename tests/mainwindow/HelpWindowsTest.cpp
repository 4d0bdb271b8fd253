// The Help menu's windows and the OpenGL version warning, on real windows.
#include "WindowFixture.h"
#include "common/Shots.h"

#include "harness/common/FormPart.h"
#include "common/NoBrowser.h"
#include "dialogs/InformationDialog.h"
#include "dialogs/ShortcutInfoDialog.h"
#include "dialogs/MessagePresenter.h"
#include "dialogs/commonDialog.h"
#include "dialogs/webControl.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <QTranslator>

using namespace windowtest;

namespace {

struct GLCase {
    const char* version;
    bool warns;
};
class OpenGLWarning : public ::testing::TestWithParam<GLCase> {};

// The handler is set up before the call because the box is read while it is on screen: title and
// text are copied out there and compared once the call has returned. The return value must agree
// with whether a box was expected.
TEST_P(OpenGLWarning, OnlyVersionOneWarns)
{
    QString title, text;
    if (GetParam().warns)
        onNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        });
    EXPECT_EQ(warnWhenOpenGLTooOld(nullptr, GetParam().version), GetParam().warns);
    if (GetParam().warns) {
        EXPECT_EQ(title, QObject::tr("Warning"));
        EXPECT_EQ(text, QObject::tr("MainMsg_OpenGL"));
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, OpenGLWarning,
                         ::testing::Values(GLCase{"1.4 (2.1 Mesa 7.0.4)", true}, GLCase{"1.1", true},
                                           GLCase{"2.1", false}, GLCase{"3.3 (Core Profile)", false},
                                           GLCase{"4.5 (Compatibility Profile) Mesa 23.2.1", false},
                                           GLCase{"", false}));

class HelpWindows : public WindowTest {
protected:
    // Opens the window and waits up to a minute until it is exposed. The wait is checked with
    // EXPECT because ASSERT returns without a value, which a function returning a reference cannot
    // do.
    morvaP& shown()
    {
        morvaP& w = open();
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
        return w;
    }
};

TEST_F(HelpWindows, AboutShowsVersionAndTheViewersOpenGLLineByLine)
{
    morvaP& w = shown();
    // Read from the window first, so that the same string can be looked for in the dialog's text
    // below.
    const QString gl = w.openGLVersion();
    EXPECT_FALSE(gl.isEmpty());
    EXPECT_FALSE(isOpenGLVersionTooOld(gl)) << gl.toStdString();
    QString text, link, title;
    QSize size;
    // Runs while the dialog is up and copies what it shows into the locals, so the checks after
    // the trigger need no dialog. A failed ASSERT in here leaves only the lambda; text then stays
    // empty, splits into one line, and the check for 11 lines stops the test.
    onNextModal([&](QWidget* modal) {
        auto* about = qobject_cast<InformationDialog*>(modal);
        ASSERT_NE(about, nullptr);
        const QList<QLabel*> labels = about->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 2);
        text = about->findChild<QLabel*>("label")->text();
        link = about->findChild<QLabel*>("label_2")->text();
        title = about->windowTitle();
        size = about->size();
        // Equal minimum and maximum sizes keep the user from resizing the dialog.
        EXPECT_EQ(about->minimumSize(), QSize(350, 280));
        EXPECT_EQ(about->maximumSize(), QSize(350, 280));
        EXPECT_TRUE(about->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(about->windowFlags() & Qt::WindowMinimizeButtonHint);
        testsupport::saveShot(about, "about", "mainwindow");
    });
    part<QAction>(w, "actionInformation")->trigger(); // returns once Escape closed it
    // split keeps empty parts, so blank lines count and the fixed indexes below hold: 0 is the
    // name, 3 the version, 5 the OpenGL line, 8 and 10 the closing lines.
    const QStringList lines = text.split('\n');
    ASSERT_EQ(lines.size(), 11) << text.toStdString();
    EXPECT_EQ(lines[0], "PLOVA Vorezov");
    EXPECT_TRUE(lines[1].isEmpty() && lines[2].isEmpty());
    EXPECT_EQ(lines[3], "Version : 1.1.3");
    EXPECT_TRUE(lines[4].isEmpty());
    EXPECT_EQ(lines[5], "OpenGL Version : " + gl);
    EXPECT_TRUE(gl.contains("Mesa")) << gl.toStdString(); // the test display's driver
    EXPECT_TRUE(lines[6].isEmpty() && lines[7].isEmpty());
    EXPECT_TRUE(lines[8].contains("Tarven") && lines[8].contains("PLOVA Vorezov"));
    EXPECT_TRUE(lines[9].isEmpty());
    EXPECT_TRUE(lines[10].contains("Tarven"));
    // A label that detects its format would treat rich text as HTML and fold the line breaks into
    // spaces, losing the line-by-line layout.
    EXPECT_FALSE(Qt::mightBeRichText(text));
    EXPECT_EQ(title, QCoreApplication::translate("InformationDialog", "Information"));
    EXPECT_EQ(size, QSize(350, 280));
    EXPECT_EQ(link, "<a href=\"http://127.0.0.1:9\">http://127.0.0.1:9</a>");
}

// What the program's main does: show the window, then read the version at once.
TEST_F(HelpWindows, VersionIsReadableRightAfterShow)
{
    // Uses open() and not shown(), because waiting for exposure would hide a version that is not
    // yet there when show() returns.
    morvaP& w = open();
    w.show();
    const QString gl = w.openGLVersion();
    EXPECT_FALSE(gl.isEmpty());
    EXPECT_FALSE(warnWhenOpenGLTooOld(&w, gl)) << gl.toStdString();
}

TEST(AboutText, NoOpenGLContextLeavesTheValueEmpty)
{
    // The line breaks on both sides show that the OpenGL line stays in place, label and all, with
    // nothing after the label.
    EXPECT_TRUE(InformationDialog::aboutText("1.1.3", QString()).contains("\nOpenGL Version : \n"));
}

TEST_F(HelpWindows, ShortcutWindowTablesAndAlwaysOnMouseControl)
{
    morvaP& w = shown();
    // The first round leaves the dialog on tab 1; the second must find it on tab 0 again.
    for (int opening = 0; opening < 2; ++opening) {
        // Start values no right dialog gives, so the checks after the trigger fail if the handler
        // never filled them.
        int mouseRows = 0, keyRows = 0, tab = -1;
        QString tabText;
        onNextModal([&](QWidget* modal) {
            auto* shortcuts = qobject_cast<ShortcutInfoDialog*>(modal);
            ASSERT_NE(shortcuts, nullptr);
            auto* tabs = shortcuts->findChild<QTabWidget*>("tabWidget");
            tab = tabs->currentIndex();
            tabText = tabs->tabText(tab);
            mouseRows = shortcuts->findChild<QGridLayout*>("gridLayout_2")->rowCount();
            keyRows = shortcuts->findChild<QGridLayout*>("gridLayout")->rowCount();
            EXPECT_EQ(tabs->focusPolicy(), Qt::NoFocus);
            EXPECT_EQ(shortcuts->windowTitle(),
                      QCoreApplication::translate("ShortcutInfoDialog", "Mouse Control / Shortcut Key"));
            // Only the view names and the header hold text in the first column.
            auto* keys = shortcuts->findChild<QGridLayout*>("gridLayout");
            // A cell without an item gives null and is skipped, while even a blank label would add
            // an entry. With 12 rows and five expected texts, the other seven rows can have no
            // label in this column.
            QStringList firstColumn;
            for (int r = 0; r < keys->rowCount(); ++r)
                if (QLayoutItem* item = keys->itemAtPosition(r, 0))
                    if (auto* l = qobject_cast<QLabel*>(item->widget()))
                        firstColumn << l->text();
            // These are lookup keys for the translation and must match the dialog's letter for
            // letter; their order is the order of the rows from the top.
            QStringList views;
            for (const char* v : {"View", "Model", "Supoort Edit", "Layer", "All"})
                views << QCoreApplication::translate("ShortcutInfoDialog", v);
            EXPECT_EQ(firstColumn, views);
            if (opening == 0)
                testsupport::saveShot(shortcuts, "shortcuts", "mainwindow");
            tabs->setCurrentIndex(1); // not remembered by the next opening
        });
        part<QAction>(w, "actionShortcutInfo")->trigger();
        EXPECT_EQ(tab, 0);
        EXPECT_EQ(tabText, QCoreApplication::translate("ShortcutInfoDialog", "Mouse Control"));
        EXPECT_EQ(mouseRows, 18);
        EXPECT_EQ(keyRows, 12);
    }
}

TEST_F(HelpWindows, ProgramAndOpenGLVersionMessages)
{
    morvaP& w = shown();
    part<QAction>(w, "actionProgram_Version")->trigger();
    part<QAction>(w, "actionCheck_OpenGL_ver")->trigger();
    // Exactly two also means that opening the window left no message of its own; the indexes
    // follow the order of the triggers.
    ASSERT_EQ(presenter.messages.size(), 2u);
    EXPECT_EQ(presenter.messages[0].text, "ver : 0.487");
    EXPECT_EQ(presenter.messages[0].type, MsgInfo);
    EXPECT_EQ(presenter.messages[0].buttons, BtnOk);
    EXPECT_EQ(presenter.messages[1].text, w.openGLVersion());
    EXPECT_FALSE(presenter.messages[1].text.isEmpty());
    // This version is separate from the "ver" number in the first message, so the two need not
    // agree.
    EXPECT_EQ(w.getCurrentVersion(), "1.1.3");
}

// Without a browser to start (nothing on the PATH opens a page, none named
// in the environment), Help's Online FAQ says so, with the page's address,
// where it did nothing at all.
TEST_F(HelpWindows, OnlineFaqWithoutABrowserSaysWhy)
{
    {
        // Created before the window opens and gone at the end of the block, so it covers the
        // trigger but not the checks.
        NoBrowser none;
        morvaP& w = shown();
        part<QAction>(w, "actionOnline_FAQ")->trigger();
    }

    ASSERT_EQ(presenter.ids(), QStringList{"MainMsg_NoBrowser"});
    EXPECT_EQ(presenter.messages[0].context, "morvaP");
    EXPECT_EQ(presenter.messages[0].type, MsgAlert);
    EXPECT_EQ(presenter.messages[0].buttons, BtnOk);
    EXPECT_EQ(presenter.messages[0].args, QStringList{webControl::faqUrl().toString()});
    EXPECT_TRUE(webControl::faqUrl().toString().contains("/FAQs?morva_lang="));
}

// The message in each language the program ships, shown with the address
// where the text keeps its place.
class NoBrowserMessage : public ::testing::TestWithParam<const char*> {};

TEST_P(NoBrowserMessage, IsTranslatedAndShowsTheAddress)
{
    const QString lang = GetParam();
    QTranslator language;
    // The file is looked for beside the test program, for example languages/morvap_ko for "ko";
    // without it the test stops before anything is installed.
    ASSERT_TRUE(language.load("morvap_" + lang, QCoreApplication::applicationDirPath() + "/languages"));
    QCoreApplication::installTranslator(&language);
    const QString address = webControl::faqUrl().toString();
    QString shown;
    // showMessage blocks until the dialog closes, so this is queued first and runs inside the
    // dialog's own event loop; the click on OK at its end lets showMessage return.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<commonDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d, 60000));
        shown = d->ui.Message->text();
        testsupport::saveShot(d, "no_browser_" + lang, "help");
        d->ui.buttonOK->click();
    });
    showMessage(nullptr, "morvaP", "MainMsg_NoBrowser", MsgAlert, BtnOk, {address});
    // An installed translator acts on the whole application, so it is taken out before later tests
    // look up their texts.
    QCoreApplication::removeTranslator(&language);

    const QString text = language.translate("morvaP", "MainMsg_NoBrowser");
    // An entry left equal to its key fails here. A missing entry comes back as a null string and
    // fails the next check, which wants exactly one %1.
    EXPECT_NE(text, "MainMsg_NoBrowser");
    EXPECT_EQ(text.count("%1"), 1) << text.toStdString();
    // section gives the part before the placeholder: for "Open %1 yourself" the dialog's text must
    // start with "Open " and hold the address somewhere.
    EXPECT_TRUE(shown.startsWith(text.section("%1", 0, 0))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(address)) << shown.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, NoBrowserMessage, ::testing::Values("en", "ko", "zh"));

} // namespace
