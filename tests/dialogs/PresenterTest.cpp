// The program's presenter runs the real message dialog: translated id, filled
// placeholders, buttons, check box and fixed size; the answer comes back.
#include "dialogs/MessagePresenter.h"
#include "dialogs/commonDialog.h"

#include "GuiWait.h"
#include "WhenModal.h"

#include <QApplication>
#include <QTimer>
#include <functional>

namespace {

// Covers the path from a message request to its answer. fillMessageArgs is checked alone on a
// table of texts; the other tests open the real commonDialog through the presenter or
// showMessageText. Each of those hands whenModal a callback first, which notes what the dialog
// shows and then ends it, and the checks run on the notes and the answer once the call returns.
struct FillCase {
    const char* text;
    QStringList args;
    const char* filled;
};

class FillArgs : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillArgs, ReplacesPlaceholdersInOnePass)
{
    EXPECT_EQ(fillMessageArgs(GetParam().text, GetParam().args), QString(GetParam().filled));
}

// A placeholder without an argument stays as written: with one argument, "%3" survives. A percent
// sign with no number after it is plain text.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillArgs,
    ::testing::Values(FillCase{"Model %1 on %2", {"KV410", "KV520"}, "Model KV410 on KV520"},
                      FillCase{"%2 before %1", {"a", "b"}, "b before a"},
                      // A file name holding "%2" is not filled again.
                      FillCase{"Cannot write %1 (%2)", {"/tmp/100%2.gcode", "disk full"},
                               "Cannot write /tmp/100%2.gcode (disk full)"},
                      FillCase{"Only %1 and %3", {"x"}, "Only x and %3"}, FillCase{"50% done", {}, "50% done"},
                      FillCase{"%", {"x"}, "%"}));

TEST(DialogPresenter, QuestionShowsFilledTextAndAnswersYes)
{
    QString shown;
    // Both flags start at the opposite of what is expected, so the test fails if the callback
    // never runs.
    bool confirmIcon = false, okShown = true;
    whenModal([&](commonDialog* d) {
        shown = d->ui.Message->text();
        confirmIcon = d->ui.img_confirm->isVisible();
        okShown = d->ui.buttonOK->isVisible();
        d->ui.buttonYes->click();
    });
    // No translation installed: the id itself is the text.
    MessageRequest r;
    r.context = "checkVersion";
    r.id = "Version %1 is out";
    r.args = QStringList{"1.1.4"};
    r.type = MsgQuestion;
    r.buttons = BtnYes | BtnNo;
    const MessageAnswer a = defaultMessagePresenter().present(nullptr, r);
    EXPECT_EQ(shown, "Version 1.1.4 is out");
    EXPECT_TRUE(confirmIcon);
    EXPECT_FALSE(okShown);
    EXPECT_TRUE(a.yes);
    EXPECT_FALSE(a.no || a.ok);
}

TEST(DialogPresenter, FixedSizeAndCheckBox)
{
    QSize size;
    QString box;
    whenModal([&](commonDialog* d) {
        size = d->size();
        // A hidden check box leaves this empty, which fails the comparison with "MainMsgU" below.
        box = d->ui.checkBox->isVisible() ? d->ui.checkBox->text() : QString();
        d->ui.checkBox->click(); // untick
        d->ui.buttonOK->click();
    });
    MessageRequest r;
    r.context = "morvaP";
    r.id = "MainMsg_SlicingRaftPathWarning";
    r.checkBoxId = "MainMsgU";
    // Starts ticked so that the click in the callback turns it off; an answer that merely repeated
    // the request would come back true.
    r.checkBoxTicked = true;
    r.fixedSize = QSize(500, 180);
    const MessageAnswer a = defaultMessagePresenter().present(nullptr, r);
    EXPECT_EQ(size, QSize(500, 180));
    EXPECT_EQ(box, "MainMsgU");
    EXPECT_TRUE(a.ok);
    EXPECT_FALSE(a.checkBox);
}

TEST(DialogPresenter, TextIsShownAsIs)
{
    QString shown;
    whenModal([&](commonDialog* d) {
        shown = d->ui.Message->text();
        // Closes the dialog without pressing a button, so the answer must have ok, yes and no all
        // false.
        d->close();
    });
    const MessageAnswer a = showMessageText(nullptr, "Already %1 translated", MsgAlert, BtnOk);
    EXPECT_EQ(shown, "Already %1 translated");
    EXPECT_FALSE(a.ok || a.yes || a.no);
}

} // namespace
