// The printer list at its opening size, in every shipped language: every
// column title and every text shows whole (or elided with its whole text as
// tool tip), with a list of printers in it.
#include "DiscoveryTestSupport.h"
#include "common/Shots.h"
#include "common/TestSupport.h"
#include "common/TextFit.h"
#include "printers/MyPrinters.h"
#include "printers/PrinterListFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace discoverytest;

namespace {

class ListClipping : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(language.use(GetParam()));
        useAppImages();
        const QString path = printerlist::filePath();
        QDir().mkpath(QFileInfo(path).path());
        testsupport::writeFile(path, "Network\nFakeKV630\nKV630\n127.0.9.5\nY\nUSB\nDesk printer\nKV520\nSN0042\nN\n");
    }
    textfit::Language language;
};

TEST_P(ListClipping, ColumnTitlesAndTextsShowWhole)
{
    MyPrinters dialog(nullptr, matchList());
    dialog.showMyPrinters();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 60000));
    EXPECT_EQ(dialog.size(), QSize(540, 376));
    QTest::qWait(20);
    auto* list = dialog.findChild<QTreeWidget*>("myPrinters");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    const QString shot = QString("%1_%2dpi").arg(GetParam()).arg(dialog.logicalDpiX());
    testsupport::saveShot(&dialog, "my_printers_" + shot, "polish");
    EXPECT_EQ(textfit::clippedSections(list->header()).join("; ").toStdString(), "") << shot.toStdString();
    EXPECT_EQ(textfit::clipped(&dialog).join("; ").toStdString(), "") << shot.toStdString();
    // Whatever the font, each title is still the form's own text.
    EXPECT_EQ(list->headerItem()->text(4), QCoreApplication::translate("MyPrinters", "Default"));
    dialog.close();
}

INSTANTIATE_TEST_SUITE_P(Languages, ListClipping, ::testing::Values("en", "ko", "zh"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
