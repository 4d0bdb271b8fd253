// The converter print window at its opening size, in every shipped language:
// the texts of its buttons and labels show whole.
#include "common/Shots.h"
#include "common/TextFit.h"
#include "printers/PrintDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ConverterClipping : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(language.use(GetParam()));
    }
    textfit::Language language;
};

TEST_P(ConverterClipping, ButtonsAndLabelsShowTheirWholeText)
{
    PrintDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 60000));
    EXPECT_EQ(dialog.size(), QSize(558, 408));
    QTest::qWait(20);
    testsupport::saveShot(&dialog, QString("converter_%1_%2dpi").arg(GetParam()).arg(dialog.logicalDpiX()), "polish");
    EXPECT_EQ(textfit::clipped(&dialog).join("; ").toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Languages, ConverterClipping, ::testing::Values("en", "ko", "zh"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
