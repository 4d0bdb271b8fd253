// A question in each language, through the program's presenter with the
// shipped catalogue installed; saves a picture for the developer to look at.
#include "dialogs/MessagePresenter.h"
#include "dialogs/commonDialog.h"

#include "GuiWait.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QTimer>
#include <QTranslator>

namespace {

class QuestionShots : public ::testing::TestWithParam<const char*> {};

TEST_P(QuestionShots, ShowTranslatedQuestionWithItsButtons)
{
    const QString lang = GetParam();
    QTranslator translator;
    ASSERT_TRUE(translator.load("morvap_" + lang, QCoreApplication::applicationDirPath() + "/languages"));
    QCoreApplication::installTranslator(&translator);

    const QString shots = QDir::tempPath() + "/shots/dialogs";
    QDir().mkpath(shots);
    QString text, yes, no;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<commonDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        text = d->ui.Message->text();
        yes = d->ui.buttonYes->text();
        no = d->ui.buttonNo->text();
        d->grab().save(shots + "/question_" + lang + ".png");
        d->ui.buttonNo->click();
    });
    const bool answer = askQuestion(nullptr, "morvaP", "MainMsgR");
    QCoreApplication::removeTranslator(&translator);

    EXPECT_FALSE(answer);
    EXPECT_EQ(text, translator.translate("morvaP", "MainMsgR"));
    EXPECT_NE(text, "MainMsgR");
    EXPECT_EQ(yes, translator.translate("commonDialog", "Yes"));
    EXPECT_EQ(no, translator.translate("commonDialog", "No"));
}

INSTANTIATE_TEST_SUITE_P(Languages, QuestionShots, ::testing::Values("en", "ko", "zh"));

TEST(QuestionShots, FontsForHangulAndHanziAreInstalled)
{
    QFontDatabase db;
    EXPECT_FALSE(db.families(QFontDatabase::Korean).isEmpty());
    EXPECT_FALSE(db.families(QFontDatabase::SimplifiedChinese).isEmpty());
    // Arial's metrics for the dialog's fonts.
    EXPECT_TRUE(QFontInfo(QFont("Arial")).family().contains("Liberation") ||
                QFontInfo(QFont("Arial")).family() == "Arial");
}

} // namespace
