// The window's own texts at its opening size, in every shipped language: the
// printer's name in the left panel stays in whole words within its box, and
// no label, button, combo box or title of the window is cut.
#include "WindowFixture.h"
#include "harness/common/FormPart.h"
#include "common/Shots.h"
#include "common/TestSupport.h"
#include "common/TextFit.h"
#include "dialogs/TextFitting.h"
#include "printers/PrinterListFile.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 60000));
    QTest::qWait(30);
    ASSERT_EQ(part<QTextBrowser>(*window, "printerName")->toPlainText(), QString::fromUtf8(c.printer));

    const QString shot = QString("%1_%2_%3dpi").arg(c.lang).arg(QString::fromUtf8(c.printer).left(9)).arg(window->logicalDpiX());
    testsupport::saveShot(part<QFrame>(*window, "menubarFrame"), "panel_" + shot, "polish");
    QTextBrowser* name = part<QTextBrowser>(*window, "printerName");
    EXPECT_FALSE(textfit::brokenOrCut(name)) << shot.toStdString() << " at " << name->font().pointSizeF() << " pt in "
                                             << name->viewport()->width() << " x " << name->viewport()->height() << ", text "
                                             << name->document()->idealWidth() << " x " << name->document()->size().height();
    EXPECT_EQ(textfit::clipped(window.get()).join("; ").toStdString(), "") << shot.toStdString();
    // The support-edit and layer-view controls of the right panel too.
    for (const char* mode : {"editViewer", "layerViewer"}) {
        window->setViewerButton(part<QPushButton>(*window, mode));
        QTest::qWait(30);
        testsupport::saveShot(part<QFrame>(*window, "rightMenuFrame"), QString("%1_%2").arg(mode, shot), "polish");
        EXPECT_EQ(textfit::clipped(window.get()).join("; ").toStdString(), "") << shot.toStdString() << " " << mode;
    }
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

// Names too long for the box at the smallest size: whole words on the lines
// that fit, the last line ending in an ellipsis, the whole name as tool tip.
// Names that fit show whole, without a tip.
enum class Shown { Whole, Cut, Either };
struct NameCase {
    const char* name;
    Shown shown; // Either: depends on the screen's resolution
};

class PrinterNameBox : public WindowTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(PrinterNameBox, ShowsWholeWordsAndEndsWhatItCutsWithAnEllipsis)
{
    const QString printer = QString::fromUtf8(GetParam().name);
    const QString list = printerlist::filePath();
    QDir().mkpath(QFileInfo(list).path());
    testsupport::writeFile(list, "Network\n" + printer.toStdString() + "\n127.0.0.10\nKV630\nY\n");
    open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 60000));
    QTest::qWait(30);
    QTextBrowser* box = part<QTextBrowser>(*window, "printerName");
    const QString shown = box->toPlainText();
    const QString where = QString("%1 at %2 dpi, shown \"%3\" at %4 pt in %5 x %6")
                              .arg(printer)
                              .arg(window->logicalDpiX())
                              .arg(shown)
                              .arg(box->font().pointSizeF())
                              .arg(box->viewport()->width())
                              .arg(box->viewport()->height());
    EXPECT_FALSE(textfit::brokenOrCut(box)) << where.toStdString();
    EXPECT_EQ(textfitting::wholeText(box), printer);
    if (GetParam().shown != Shown::Either) {
        EXPECT_EQ(shown == printer, GetParam().shown == Shown::Whole) << where.toStdString();
    }
    if (shown == printer) {
        EXPECT_TRUE(box->toolTip().isEmpty());
    } else {
        ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << where.toStdString();
        EXPECT_TRUE(printer.startsWith(shown.chopped(1))) << where.toStdString();
        EXPECT_EQ(box->toolTip(), printer);
    }
    testsupport::saveShot(part<QFrame>(*window, "menubarFrame"),
                          QString("panel_name_%1_%2dpi").arg(printer.left(12)).arg(window->logicalDpiX()), "polish");
    QFile::remove(list);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PrinterNameBox,
    ::testing::Values(NameCase{"FakeKV630", Shown::Whole}, NameCase{"Addr-127.0.0.10", Shown::Cut},
                      NameCase{"Lab KV520 second floor", Shown::Whole},
                      NameCase{"Laboratory KV630 printer on second floor", Shown::Either},
                      NameCase{"KV630-LABORATORY-SECOND-FLOOR-ROOM-A1234", Shown::Cut},
                      NameCase{"\xEC\x97\xB0\xEA\xB5\xAC\xEC\x86\x8C 2\xEC\xB8\xB5 \xEA\xB3\xB5\xEC\x9A\xA9 KV630 "
                               "\xED\x94\x84\xEB\xA6\xB0\xED\x84\xB0 \xEC\x98\x86 \xEB\xB3\xB5\xEB\x8F\x84 "
                               "\xEB\x81\x9D \xEC\xB0\xBD\xEA\xB0\x80 \xEC\x9E\x90\xEB\xA6\xAC",
                               Shown::Cut}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::to_string(info.index); });

} // namespace
