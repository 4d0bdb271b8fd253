// A question in each language, through the program's presenter with the
// shipped catalogue installed; saves a picture for the developer to look at.
#include "dialogs/MessagePresenter.h"
#include "dialogs/commonDialog.h"
#include "common/Shots.h"

#include "GuiWait.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QTimer>
#include <QTranslator>

namespace {

// Shows the program's dialogs for real, compares their texts with the catalogues and saves
// pictures of them. The parameter is a language code, which picks both the catalogue file and the
// picture's name. A modal question blocks its caller, so the work on it is queued first and runs
// inside the dialog's own event loop. The plain tests below share only the suite's name, not this
// class: googletest runs the parameterised ones as Languages/QuestionShots, so the two kinds do
// not clash.
class QuestionShots : public ::testing::TestWithParam<const char*> {};

TEST_P(QuestionShots, ShowTranslatedQuestionWithItsButtons)
{
    const QString lang = GetParam();
    QTranslator translator;
    ASSERT_TRUE(translator.load("morvap_" + lang, QCoreApplication::applicationDirPath() + "/languages"));
    QCoreApplication::installTranslator(&translator);

    QString text, yes, no;
    // Queued before askQuestion(), which returns only once the dialog is closed; the click on No
    // at the end is what lets it return. The texts are copied out here because the checks run
    // after that.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<commonDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d, 60000));
        text = d->ui.Message->text();
        yes = d->ui.buttonYes->text();
        no = d->ui.buttonNo->text();
        testsupport::saveShot(d, "question_" + lang, "dialogs");
        d->ui.buttonNo->click();
    });
    const bool answer = askQuestion(nullptr, "morvaP", "MainMsgR");
    QCoreApplication::removeTranslator(&translator);

    EXPECT_FALSE(answer);
    EXPECT_EQ(text, translator.translate("morvaP", "MainMsgR"));
    // Qt falls back to the source text when it finds no translation, so the bare key here would
    // mean an untranslated question.
    EXPECT_NE(text, "MainMsgR");
    EXPECT_EQ(yes, translator.translate("commonDialog", "Yes"));
    EXPECT_EQ(no, translator.translate("commonDialog", "No"));
}

INSTANTIATE_TEST_SUITE_P(Languages, QuestionShots, ::testing::Values("en", "ko", "zh"));

// The other looks of the dialog: the spinner, a warning with its box, the bar.
TEST(QuestionShots, OtherTypesForTheDeveloper)
{
    commonDialog spinner(nullptr);
    spinner.setDialogContents("Preparing the print...", 0, false, false, false, false, true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&spinner, 60000));
    QTest::qWait(350);
    const QImage spun = spinner.grab().toImage();
    testsupport::saveShot(spun, "type0_spinner", "dialogs");
    // The spinner draws inside its 40 x 40 area.
    const QImage area = spinner.ui.delay->grab().toImage();
    int dark = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            dark += qGray(area.pixel(x, y)) < 128;
    EXPECT_GT(dark, 10);

    commonDialog warning(nullptr);
    warning.setFixedSize(500, 180);
    // Set before setDialogContents(), after which the window is expected on screen without a
    // show() call.
    warning.setCheckbox(true, "Do not show this message again", true);
    warning.setDialogContents("Some walls of the model are too thin to print well.\nThe model has overhangs that need support.", 2);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&warning, 60000));
    testsupport::saveShot(&warning, "type2_checkbox", "dialogs");

    commonDialog bar(nullptr);
    bar.setDialogContents("Sending the file to the printer...", 5, false, true);
    bar.setProgressValue(50);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar, 60000));
    testsupport::saveShot(&bar, "type5_progress", "dialogs");
}

TEST(QuestionShots, ReUiFollowsANewTranslation)
{
    commonDialog d(nullptr);
    EXPECT_EQ(d.ui.buttonYes->text(), "Yes");
    QTranslator translator;
    ASSERT_TRUE(translator.load("morvap_ko", QCoreApplication::applicationDirPath() + "/languages"));
    QCoreApplication::installTranslator(&translator);
    d.reUI();
    // Taken out before the checks, so that later tests start without Korean; the buttons must keep
    // the texts reUI() gave them.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(d.ui.buttonYes->text(), QString::fromUtf8("예"));
    EXPECT_EQ(d.ui.buttonCancel->text(), QString::fromUtf8("취소"));
}

TEST(QuestionShots, FontsForHangulAndHanziAreInstalled)
{
    QFontDatabase db;
    // The tests above compare strings, which match even when no font can draw them; only the
    // pictures would suffer.
    EXPECT_FALSE(db.families(QFontDatabase::Korean).isEmpty());
    EXPECT_FALSE(db.families(QFontDatabase::SimplifiedChinese).isEmpty());
    // Arial's metrics for the dialog's fonts.
    EXPECT_TRUE(QFontInfo(QFont("Arial")).family().contains("Liberation") ||
                QFontInfo(QFont("Arial")).family() == "Arial");
}

} // namespace
