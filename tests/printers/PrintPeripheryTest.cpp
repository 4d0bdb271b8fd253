// The converter print dialog with stand-in converters on PATH, the USB printer
// objects on a fake USB bus, and the language detector.
#include "harness/printers/FakeUsb.h"
#include "dialogs/GuiWait.h"
#include "printers/LanguageDetector.h"
#include "printers/PrintDialog.h"
#include "printers/USBPrinter.h"
#include "common/Shots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTimer>
#include <gtest/gtest.h>

using namespace printerfixtures;

namespace {

// ---- language detector

struct LanguageCase {
    // An empty code means the locale names no language, as with "C".
    const char* locale;
    const char* code;
    const char* codec; // null: local 8-bit
};

// Holds no state. Each case builds its own detector, so the order of the cases does not matter.
class Language : public ::testing::TestWithParam<LanguageCase> {};

// The expected bytes come from the same Qt codec, so a character the codec cannot encode is
// replaced alike on both sides. The result of codecForName is used unchecked, so the Qt build must
// provide every codec named in the table.
TEST_P(Language, CodeAndEncodingFollowTheLocale)
{
    const LanguageDetector detector(QLatin1String(GetParam().locale));
    EXPECT_EQ(detector.language(), QLatin1String(GetParam().code));
    const QString text = QStringLiteral("한국어 中文 abc");
    const QByteArray expected = GetParam().codec ? QTextCodec::codecForName(GetParam().codec)->fromUnicode(text)
                                                 : text.toLocal8Bit();
    EXPECT_EQ(detector.ConvertWithCodec(text), expected);
}

// The language is the part before the underscore: zh_TW and zh_CN both give "zh", and both are
// encoded as GB18030. Languages without a codec of their own fall back to the local 8-bit
// encoding.
INSTANTIATE_TEST_SUITE_P(Locales, Language,
                         ::testing::Values(LanguageCase{"ko_KR", "ko", "EUC-KR"}, LanguageCase{"zh_TW", "zh", "GB18030"},
                                           LanguageCase{"zh_CN", "zh", "GB18030"}, LanguageCase{"en_US", "en", nullptr},
                                           LanguageCase{"C", "", nullptr}));

TEST(LanguageDetectorInstance, OneForTheProcess)
{
    // Compares addresses, not contents: both calls must return the very same object.
    EXPECT_EQ(&LanguageDetector::GetLanguageDetector(), &LanguageDetector::GetLanguageDetector());
    EXPECT_EQ(LanguageDetector::WhatLanguage(), LanguageDetector::GetLanguageDetector().language());
    // EUC-KR really is what Korean text becomes: "한" is 0xC7 0xD1 there.
    EXPECT_EQ(LanguageDetector(QStringLiteral("ko_KR")).ConvertWithCodec(QStringLiteral("한")), QByteArray("\xC7\xD1"));
}

// ---- USB printer objects

TEST(UsbPrinterObjects, NewPrinterAndOneThatIsNotConnected)
{
    // The bus has no printers, so SN1 is never found. It is declared before the printer and
    // therefore outlives it.
    FakeUsbBus bus;
    USBPrinter printer(nullptr, QStringLiteral("SN1"), QStringLiteral("P1"));
    EXPECT_EQ(printer.FilamentColor(), QStringLiteral("230,240,50"));
    EXPECT_EQ(printer.FilamentTotalLength(), 0);
    EXPECT_EQ(printer.GetAailableFilamentLength(), 0);
    EXPECT_TRUE(printer.FilamentMaterialType().isEmpty());
    EXPECT_TRUE(printer.GetStatusOfPrinter().isEmpty());
    EXPECT_EQ(printer.PrinterAddress(), QStringLiteral("USB"));
    EXPECT_FALSE(printer.PrinterConnected());
    EXPECT_FALSE(printer.CheckConnectionToPrinter());
    // With no printer to ask, the material passed in becomes the reported one.
    printer.GetPrinterInfo(QStringLiteral("PLA"));
    EXPECT_EQ(printer.FilamentMaterialType(), QStringLiteral("PLA"));
    printer.GetPrinterInfoForPrinting();
    // Asking for the printing state of an absent printer gives status "5", where the connected
    // printer in the next test gives "3".
    EXPECT_EQ(printer.GetStatusOfPrinter(), QStringLiteral("5"));
    EXPECT_FALSE(printer.PrinterConnected());
    // The sender is still returned as an object, but it wraps a null pointer, so callers have to
    // check Get() before using it.
    EXPECT_EQ(printer.GetPrinterSender().Get(), nullptr);
}

TEST(UsbPrinterObjects, ConnectedPrinterReportsItsFilamentAndTakesBytes)
{
    FakeUsbBus bus;
    auto device = bus.addPrinter("SN1", "P1", "KV520");
    // Length 1000 with 1200 used must give 1000 - 1200 = -200 below: the remaining length is not
    // cut off at zero.
    device->setPjlValue("FILALENGTH", "1000");
    device->setPjlValue("FILAUSED", "1200");
    device->setPjlValue("FILAMATERIAL", "ABS");
    // Pure black is not reported as it stands: "0,0,0" comes back as "30,30,30".
    device->setPjlValue("FILACOLOR", "0,0,0");
    device->setPjlValue("PRINTONLINE", "Y");
    USBPrinter printer(nullptr, QStringLiteral("SN1"), QStringLiteral("P1"));
    EXPECT_TRUE(printer.CheckConnectionToPrinter());
    printer.GetPrinterInfoForPrinting();
    EXPECT_TRUE(printer.PrinterConnected());
    EXPECT_EQ(printer.GetStatusOfPrinter(), QStringLiteral("3"));
    EXPECT_EQ(printer.GetAailableFilamentLength(), -200);
    EXPECT_EQ(printer.FilamentMaterialType(), QStringLiteral("ABS"));
    EXPECT_EQ(printer.FilamentColor(), QStringLiteral("30,30,30"));
    SenderInterface sender = printer.GetPrinterSender();
    // An ASSERT, because the next line dereferences the sender.
    ASSERT_NE(sender.Get(), nullptr);
    EXPECT_TRUE(sender->WriteDataToPrinter("G28\n", 4));
    const std::string written = device->written();
    // Only the last four bytes are compared, so anything sent to the device earlier does not
    // matter.
    EXPECT_EQ(written.substr(written.size() - 4), "G28\n");
}

TEST(UsbPrinterObjects, FinderSkipsNamelessPrinters)
{
    FakeUsbBus bus;
    bus.addPrinter("SN1", "First", "KV520");
    // The nameless one answers nothing: the test turns the clock on its reads.
    bus.addPrinter("SN2", "", "")->setSilentReadsTimeOut(true);
    // With the second argument empty, the finder reports the third one, hence "Third/SN3". SN1 has
    // both and is reported as "First". Only SN2, with neither, is left out.
    bus.addPrinter("SN3", "", "Third")->setSilentReadsTimeOut(true);
    USBPrinterFinderThread finder;
    QStringList found;
    int ends = 0;
    // The finder is also the context object and lives in the test's thread, so signals from the
    // worker are queued and the lambdas run here. That is why found and ends need no lock.
    QObject::connect(&finder, &USBPrinterFinderThread::USBPrinter, &finder,
                     [&](QString name, QString serial) { found << name + "/" + serial; });
    QObject::connect(&finder, &USBPrinterFinderThread::stopProgress, &finder, [&] { ++ends; });
    finder.start();
    ASSERT_TRUE(finder.wait(180000));
    // Delivers the queued signals. Without it found and ends would still be untouched after the
    // thread has finished.
    QCoreApplication::processEvents();
    EXPECT_EQ(found, (QStringList{"First/SN1", "Third/SN3"}));
    // The end is signalled once per search, not once per printer.
    EXPECT_EQ(ends, 1);
}

TEST(UsbPrinterObjects, StopDuringANameQueryEndsWithoutAnotherSignal)
{
    FakeUsbBus bus;
    auto first = bus.addPrinter("SN1", "First", "KV520");
    // Must come before the finder starts, or the name query could be answered before the stop is
    // requested.
    first->hold();
    bus.addPrinter("SN2", "Second", "KV520");
    int heard = 0;
    {
        USBPrinterFinderThread finder;
        QObject::connect(&finder, &USBPrinterFinderThread::USBPrinter, &finder, [&] { ++heard; });
        QObject::connect(&finder, &USBPrinterFinderThread::stopProgress, &finder, [&] { ++heard; });
        finder.start();
        // The first printer's name query is under way, its answer held.
        ASSERT_TRUE(first->waitUntilHeld(1));
        // The held answer is not released here, so the thread has to end while its query is still
        // open.
        finder.StopThread();
        EXPECT_TRUE(finder.wait(180000));
        // Has to run while the finder still exists: destroying it drops queued calls, and a stray
        // signal would then go unnoticed.
        QCoreApplication::processEvents();
    }
    // Neither a printer name nor the end signal may arrive after a stop, unlike a search that runs
    // to its end.
    EXPECT_EQ(heard, 0);
}

// ---- converter print dialog

// A stand-in converter: keeps its arguments, writes one line to each stream
// and ends with the code in TROBEX_EXIT.
void writeConverter(const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The arguments go one per line into a file beside the script, named after it with ".args"
    // added; argsOf() reads that file back. With TROBEX_EXIT unset the script ends with 0.
    f.write("#!/bin/sh\n"
            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/$(basename \"$0\").args\"\n"
            "echo converting\n"
            "echo warning >&2\n"
            "exit ${TROBEX_EXIT:-0}\n");
    // Flushes the script to disk before anything can start it.
    f.close();
    // A new file is not executable, and the PATH lookup would pass over it without this bit.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// Changes state shared by the whole process: PATH, TROBEX_EXIT and the static file chooser. SetUp
// saves the first and the last so that TearDown can put them back for later tests.
class ConverterDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedPath = qgetenv("PATH");
        savedChooser = PrintDialog::fileChooser();
        qputenv("PATH", (tools.path() + ":" + QString::fromLocal8Bit(savedPath)).toLocal8Bit());
        qunsetenv("TROBEX_EXIT");
    }
    void TearDown() override
    {
        qputenv("PATH", savedPath);
        PrintDialog::fileChooser() = savedChooser;
        qunsetenv("TROBEX_EXIT");
    }
    // Chooses `path` in the next file dialog.
    // The next conversion takes path as the chosen file.
    void choose(const QString& path)
    {
        // The lambda keeps its own copy of the path, so temporaries may be passed. It stays
        // installed until replaced, and no real dialog opens to block the test.
        PrintDialog::fileChooser() = [path](QWidget*, const QString&, const QString&) { return path; };
    }
    QStringList argsOf(const QString& program)
    {
        QFile f(QDir(tools.path()).filePath(program + ".args"));
        // No file means the converter did not run, and the empty list then fails the caller's
        // comparison.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    QString gcode(const QString& name)
    {
        const QString path = work.filePath(name);
        QFile f(path);
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("G28\n");
        return path;
    }
    QByteArray savedPath;
    PrintDialog::FileChooser savedChooser;
    QTemporaryDir tools;
    QTemporaryDir work;
};

TEST(ConverterOutput, OnlyAFinalGcodeExtensionGoes)
{
    // Mode 0 gives ".v2New.bin" and mode 1 gives ".v2.bin". A final ".gcode" is replaced, while
    // another ending such as ".gc" is kept in front of the suffix.
    EXPECT_EQ(PrintDialog::outputPath("/w/part.gcode", 0), QStringLiteral("/w/part.v2New.bin"));
    EXPECT_EQ(PrintDialog::outputPath("/w/part.gcode", 1), QStringLiteral("/w/part.v2.bin"));
    EXPECT_EQ(PrintDialog::outputPath("/w/x.gc", 0), QStringLiteral("/w/x.gc.v2New.bin"));
    EXPECT_EQ(PrintDialog::outputPath("/w/parts/a.gc", 0), QStringLiteral("/w/parts/a.gc.v2New.bin"));
}

struct ConvertCase {
    const char* file;
    int mode;
    const char* output;
    // True when the converter must get "old" as an extra first argument, which goes with mode 1.
    bool old;
};

// ConverterDialog already derives from Test, so only the parameter interface is added;
// TestWithParam would bring in Test a second time.
class ConverterRuns : public ConverterDialog, public ::testing::WithParamInterface<ConvertCase> {};

TEST_P(ConverterRuns, DefaultVersionGetsTheInputAndOutput)
{
    // The program name is built around the version shown in the combo box: "v3_0_3" leads to
    // "trobex_v3_0_3_2path.exe".
    writeConverter(tools.path(), QStringLiteral("trobex_v3_0_3_2path.exe"));
    PrintDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.ui.comboBox_trobex_version->currentText(), QStringLiteral("v3_0_3"));
    dialog.ui.comboBox_trobex_modeSetting->setCurrentIndex(GetParam().mode);
    const QString input = gcode(QLatin1String(GetParam().file));
    choose(input);
    // The arguments are checked right after the click, so the conversion has to run within it. The
    // chooser must be set beforehand.
    dialog.ui.pushButton_processStart->click();
    QStringList expected;
    if (GetParam().old)
        expected << QStringLiteral("old");
    // For part.gcode in mode 1 the list is "old", the input path, then part.v2.bin in the same
    // folder as the input.
    expected << input << work.filePath(QLatin1String(GetParam().output));
    EXPECT_EQ(argsOf(QStringLiteral("trobex_v3_0_3_2path.exe")), expected);
    WAIT_TRUE(dialog.ui.textBrowser_error->toPlainText().contains("warning"));
    const QString status = dialog.ui.textBrowser_status->toPlainText();
    EXPECT_TRUE(status.contains("converting"));
    EXPECT_TRUE(status.endsWith("trobex process completed")) << qPrintable(status);
    if (GetParam().mode == 0) {
        testsupport::saveShot(&dialog, "converter", "printjob");
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ConverterRuns,
                         ::testing::Values(ConvertCase{"part.gcode", 0, "part.v2New.bin", false},
                                           ConvertCase{"part.gcode", 1, "part.v2.bin", true},
                                           ConvertCase{"x.gc", 0, "x.gc.v2New.bin", false}));

TEST_F(ConverterDialog, FailingOrMissingConverterReportsFailure)
{
    writeConverter(tools.path(), QStringLiteral("trobex_v2_0_7_2path.exe"));
    // The script still prints its lines before it ends with 1, so the status holds the output
    // first and the failure message last.
    qputenv("TROBEX_EXIT", "1");
    PrintDialog dialog;
    dialog.ui.comboBox_trobex_version->setCurrentIndex(0);
    choose(gcode(QStringLiteral("a.gcode")));
    dialog.ui.pushButton_processStart->click();
    QString status = dialog.ui.textBrowser_status->toPlainText();
    EXPECT_TRUE(status.contains("converting"));
    EXPECT_TRUE(status.endsWith("trobex process failed")) << qPrintable(status);

    // No converter of that version on PATH.
    dialog.ui.textBrowser_status->clear();
    dialog.ui.comboBox_trobex_version->setCurrentIndex(1);
    choose(gcode(QStringLiteral("b.gcode")));
    dialog.ui.pushButton_processStart->click();
    // Exact equality works because the status was cleared and a converter that never started adds
    // no output.
    EXPECT_EQ(dialog.ui.textBrowser_status->toPlainText(), QStringLiteral("trobex process failed"));
    // This call uses the v3_0_4 converter, whatever the combo box says, and that one is not on
    // PATH here either.
    EXPECT_FALSE(dialog.GcodeToBinStart(gcode(QStringLiteral("c.gcode")), work.filePath("c.bin")));
}

TEST_F(ConverterDialog, ConversionWithGivenPathsUsesItsOwnConverter)
{
    writeConverter(tools.path(), QStringLiteral("trobex_v3_0_4_2path.exe"));
    qputenv("TROBEX_EXIT", "3"); // the exit code is not what counts here
    PrintDialog dialog;
    const QString in = gcode(QStringLiteral("d.gcode"));
    // True although the script ends with 3: here the result tells that the converter ran, whereas
    // the button's conversion reports a nonzero exit as failed.
    EXPECT_TRUE(dialog.GcodeToBinStart(in, work.filePath("d.bin")));
    EXPECT_EQ(argsOf(QStringLiteral("trobex_v3_0_4_2path.exe")), (QStringList{in, work.filePath("d.bin")}));
}

TEST_F(ConverterDialog, PrintButtonDoesNothingAndUsbPrintReachesEveryPrinter)
{
    PrintDialog dialog;
    dialog.ui.pushButton_printStart->click();
    // Gives a dialog opened through the event loop the chance to appear before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    FakeUsbBus bus;
    auto first = bus.addPrinter("SN1", "P1", "KV520");
    auto second = bus.addPrinter("SN2", "P2", "KV520");
    const QByteArray job(300000, 'j');
    const QString path = work.filePath("job.bin");
    {
        // The inner block closes the file, so the whole job is on disk before usbPrint() reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(job);
    }
    choose(path);
    dialog.usbPrint();
    // The whole record is compared, so each printer must receive the 300000 bytes unaltered, with
    // nothing before or after them.
    EXPECT_EQ(first->written(), job.toStdString());
    EXPECT_EQ(second->written(), job.toStdString());
}

} // namespace
