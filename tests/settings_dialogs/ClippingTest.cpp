// The advanced dialog at its opening size on a 96 DPI screen, in every shipped
// language: no label, group title, button, value field or combo box item shows
// only part of its text.
#include "ProfileDialogFixture.h"
#include "common/TextFit.h"

#include <QCoreApplication>
#include <QDir>
#include <QTabWidget>

namespace {

class ProfileDialogClipping : public ProfileDialogTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(language.use(GetParam()));
        ProfileDialogTest::SetUp();
    }
    textfit::Language language;
};

TEST_P(ProfileDialogClipping, EveryPageShowsWholeTexts)
{
    open();
    ASSERT_EQ(dialog->size(), QSize(849, 555));
    const QString lang = GetParam() + QString("_%1dpi").arg(dialog->logicalDpiX());
    QDir().mkpath("/tmp/shots/polish");
    auto* tabs = w<QTabWidget>("tabWidget");
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        QTest::qWait(20);
        // A page's boxes fit their texts once laid out at its first showing.
        dialog->grab();
        QTest::qWait(20);
        dialog->grab().save(QString("/tmp/shots/polish/profile_%1_%2.png").arg(lang).arg(page));
        EXPECT_EQ(textfit::clipped(dialog.get()).join("; ").toStdString(), "") << lang.toStdString() << " page " << page;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ProfileDialogClipping, ::testing::Values("en", "ko", "zh"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
