// The window's own texts at its opening size, in every shipped language: the
// printer's name in the left panel stays in whole words within its box, and
// no label, button, combo box or title of the window is cut.
#include "WindowFixture.h"
#include "common/FormPart.h"
#include "common/TestSupport.h"
#include "common/TextFit.h"
#include "printers/PrinterListFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>

using namespace windowtest;

namespace {

struct PanelCase {
    const char* lang;
    const char* printer;
};

class PanelTexts : public WindowTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelTexts, PrinterNameKeepsWholeWordsAndNothingIsCut)
{
    const PanelCase c = GetParam();
    storeValue(QStringLiteral("lang"), QLatin1String(c.lang));
    const QString list = printerlist::filePath();
    QDir().mkpath(QFileInfo(list).path());
    testsupport::writeFile(list, "USB\n" + std::string(c.printer) + "\nKV630\nSN0042\nY\n");
    open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTest::qWait(30);
    ASSERT_EQ(part<QTextBrowser>(*window, "printerName")->toPlainText(), QString::fromUtf8(c.printer));

    const QString shot = QString("%1_%2_%3dpi").arg(c.lang).arg(QString::fromUtf8(c.printer).left(9)).arg(window->logicalDpiX());
    QDir().mkpath("/tmp/shots/polish");
    part<QFrame>(*window, "menubarFrame")->grab().save("/tmp/shots/polish/panel_" + shot + ".png");
    QTextBrowser* name = part<QTextBrowser>(*window, "printerName");
    EXPECT_FALSE(textfit::brokenOrCut(name)) << shot.toStdString() << " at " << name->font().pointSizeF() << " pt in "
                                             << name->viewport()->width() << " x " << name->viewport()->height() << ", text "
                                             << name->document()->idealWidth() << " x " << name->document()->size().height();
    EXPECT_EQ(textfit::clipped(window.get()).join("; ").toStdString(), "") << shot.toStdString();
    QFile::remove(list);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, PanelTexts,
    ::testing::Values(PanelCase{"en", "FakeKV630"}, PanelCase{"ko", "FakeKV630"}, PanelCase{"zh", "FakeKV630"},
                      PanelCase{"en", "Lab KV520 second floor"}, PanelCase{"ko", "\xEC\x82\xAC\xEB\xAC\xB4\xEC\x8B\xA4 KV520"},
                      PanelCase{"zh", "\xE5\x8A\x9E\xE5\x85\xAC\xE5\xAE\xA4 KV630"}),
    [](const ::testing::TestParamInfo<PanelCase>& info) {
        return std::string(info.param.lang) + "_" + std::to_string(info.index);
    });

} // namespace
