// The small two-language catalogue: lookups, titles, Korean kept as Unicode.
#include "dialogs/msgControl.h"

#include "GuiWait.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

namespace {

// Checks msgControl in two ways. The table cases set its public id and language, then read the
// text and the title back without opening a window. The last test calls viewMessage, which puts up
// a modal QMessageBox, so the code that reads and closes the box is queued before the call.
struct CatalogueCase {
    const char* id;
    const char* language;
    const char* message; // null: some Korean text
    const char* header;
};

class Catalogue : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(Catalogue, GivesTextAndTitle)
{
    const CatalogueCase c = GetParam();
    msgControl m;
    m.id = c.id;
    m.language = c.language;
    if (c.message) {
        EXPECT_EQ(m.getMessage(), QString(c.message));
    } else {
        const QString text = m.getMessage();
        ASSERT_FALSE(text.isEmpty());
        EXPECT_NE(text, "no message setting.");
        // Counts Hangul characters instead of comparing the wording: text garbled into question
        // marks or Latin letters counts 0 and fails, and at least four are needed.
        int hangul = 0;
        for (const QChar ch : text)
            hangul += ch.script() == QChar::Script_Hangul;
        EXPECT_GT(hangul, 3) << text.toStdString();
    }
    EXPECT_EQ(m.getHeader(), QString(c.header));
}

// An unknown id, the language "FR" and two empty strings all expect the same fallback text and
// title. The title can differ by language: noIPAddress is "Alert" in US but "Information" in KR.
INSTANTIATE_TEST_SUITE_P(
    Cases, Catalogue,
    ::testing::Values(CatalogueCase{"GCodeSaved", "KR", "no message setting.", "Information"},
                      CatalogueCase{"GCodeSaved", "US", "Save G-code Completed!!", "Information"},
                      CatalogueCase{"noIPAddress", "KR", nullptr, "Information"},
                      CatalogueCase{"noIPAddress", "US", "Please, enter your IP address.", "Alert"},
                      CatalogueCase{"noPrinter", "US", "US_noPrinter", "Information"},
                      CatalogueCase{"noPrinter", "KR", nullptr, "Information"},
                      CatalogueCase{"failPrint", "KR", nullptr, "Information"},
                      CatalogueCase{"unknown", "US", "no message setting.", "Information"},
                      CatalogueCase{"noIPAddress", "FR", "no message setting.", "Information"},
                      CatalogueCase{"", "", "no message setting.", "Information"}));

TEST(MsgControl, ViewMessageShowsABoxUntilClosed)
{
    QString title, text;
    // Queued first because viewMessage holds this thread until the box closes; the timer fires
    // from the event loop that runs meanwhile.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    msgControl m;
    m.viewMessage("noSelectedPrinter", "ignored", "KR");
    EXPECT_EQ(m.id, "noSelectedPrinter");
    EXPECT_EQ(m.language, "KR");
    EXPECT_EQ(title, "Information");
    EXPECT_EQ(text, QString::fromUtf8("선택된 프린터가 없습니다."));
}

} // namespace
