// The converter window's monitors with a stand-in converter on PATH that
// writes markup and 10 MB: they show the output's end as plain text, load
// nothing it names, and the window keeps running while the converter writes.
#include "common/Shots.h"
#include "printers/PrintDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const qint64 kOutputBytes = 10ll * 1024 * 1024;

// Fragments of the monitor that are not plain text: images (which a monitor
// loads as it shows them), links, bold or slanted text.
QStringList formattedFragments(QTextDocument* document)
{
    QStringList found;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat() || format.isAnchor() || format.fontWeight() > QFont::Normal
                || format.fontItalic())
                found << it.fragment().text().left(40);
        }
    return found;
}

class ConverterMonitor : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedPath = qgetenv("PATH");
        savedChooser = PrintDialog::fileChooser();
        qputenv("PATH", (tools.path() + ":" + QString::fromLocal8Bit(savedPath)).toLocal8Bit());
        // A picture the markup names, so that loading it would show.
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(work.filePath("probe.png")));
    }
    void TearDown() override
    {
        qputenv("PATH", savedPath);
        PrintDialog::fileChooser() = savedChooser;
    }
    // The converter of the version selected at start: writes `output` to its
    // standard output and `errors` to its standard error.
    void writeConverter(const QByteArray& output, const QByteArray& errors)
    {
        writeFile(work.filePath("out.txt"), output);
        writeFile(work.filePath("err.txt"), errors);
        const QString path = QDir(tools.path()).filePath("trobex_v3_0_3_2path.exe");
        writeFile(path, "#!/bin/sh\ncat '" + work.filePath("err.txt").toLocal8Bit() + "' >&2\nexec cat '"
                            + work.filePath("out.txt").toLocal8Bit() + "'\n");
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    void convert(PrintDialog& dialog)
    {
        const QString input = work.filePath("part.gcode");
        writeFile(input, "G28\n");
        PrintDialog::fileChooser() = [input](QWidget*, const QString&, const QString&) { return input; };
        dialog.ui.pushButton_processStart->click();
    }
    QByteArray markup() const
    {
        const QByteArray png = work.filePath("probe.png").toUtf8();
        return "<b>bold</b> <i>slanted</i> <a href=\"http://127.0.0.1:9/\">link</a> <img src=\"" + png
            + "\"> <img src=\"file://" + png + "\"> &amp; &lt;\n";
    }

    QByteArray savedPath;
    PrintDialog::FileChooser savedChooser;
    QTemporaryDir tools;
    QTemporaryDir work;
};

TEST_F(ConverterMonitor, TenMegabytesOfMarkupShowAsTheirPlainTailWhileTheWindowRuns)
{
    QByteArray output = "<html><body>" + markup();
    for (int line = 0; output.size() < kOutputBytes; ++line)
        output += "line " + QByteArray::number(line) + " " + markup();
    output += "</body></html><b>last words";
    writeConverter(output, "<b>warning</b> <img src=\"" + work.filePath("probe.png").toUtf8() + "\">\n");

    PrintDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 60000));

    // The window's own timer, and whether the event loop ran between two reads
    // of the converter's output: a queued call made at one read has been
    // delivered by the next.
    QElapsedTimer clock;
    qint64 lastTick = -1, longestGap = 0;
    int ticks = 0;
    QTimer tick(&dialog);
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (lastTick >= 0)
            longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
        ++ticks;
    });
    int reads = 0, readsWithoutLoop = 0;
    bool delivered = true;
    QObject::connect(dialog.ui.textBrowser_status->document(), &QTextDocument::contentsChange, &dialog,
                     [&](int, int, int added) {
                         if (added <= 0)
                             return;
                         ++reads;
                         if (!delivered)
                             ++readsWithoutLoop;
                         delivered = false;
                         QMetaObject::invokeMethod(&dialog, [&] { delivered = true; }, Qt::QueuedConnection);
                     });
    clock.start();
    tick.start();
    convert(dialog);
    tick.stop();
    const qint64 took = clock.elapsed();

    // The output and the line that reports the end, as written, cut to the
    // monitor's length from the front.
    const QString shown = dialog.ui.textBrowser_status->toPlainText();
    const QString whole = QString::fromUtf8(output) + "\ntrobex process completed";
    EXPECT_TRUE(shown == whole.right(PrintDialog::monitorLimit))
        << "the monitor holds " << shown.size() << " characters; it begins: " << shown.left(80).toStdString()
        << "\nand ends: " << shown.right(80).toStdString();
    EXPECT_EQ(formattedFragments(dialog.ui.textBrowser_status->document()).join(" | ").toStdString(), "");
    EXPECT_TRUE(dialog.ui.textBrowser_error->toPlainText().startsWith("<b>warning</b> <img src="))
        << dialog.ui.textBrowser_error->toPlainText().toStdString();
    EXPECT_EQ(formattedFragments(dialog.ui.textBrowser_error->document()).join(" | ").toStdString(), "");

    // Timing on a loaded machine says little; the event loop running between
    // the reads is what keeps the window painting and its timers firing.
    EXPECT_GT(reads, 20);
    EXPECT_LE(readsWithoutLoop, 2) << "of " << reads << " reads";
    EXPECT_GT(ticks, 0);
    std::printf("%d reads in %lld ms, %d without the event loop between; timer fired %d times, longest gap %lld ms\n",
                reads, took, readsWithoutLoop, ticks, longestGap);
    testsupport::saveShot(&dialog, "converter_markup", "converter");
}

TEST_F(ConverterMonitor, OwnLinesStartOnALineOfTheirOwn)
{
    writeConverter("no newline at the end", "");
    PrintDialog dialog;
    convert(dialog);
    EXPECT_EQ(dialog.ui.textBrowser_status->toPlainText().toStdString(),
              "no newline at the end\ntrobex process completed");
    dialog.ReadStdOutput(QStringLiteral("<b>Connected with printer!!</b>\n"));
    dialog.ReadStdOutput(QStringLiteral("Complete File Transfer!!"));
    EXPECT_EQ(dialog.ui.textBrowser_status->toPlainText().toStdString(),
              "no newline at the end\ntrobex process completed\n<b>Connected with printer!!</b>\n"
              "Complete File Transfer!!");
}

TEST_F(ConverterMonitor, ClosingTheWindowDuringAConversionEndsTheConverter)
{
    const QString path = QDir(tools.path()).filePath("trobex_v3_0_3_2path.exe");
    writeFile(path, "#!/bin/sh\necho started\nexec sleep 600\n");
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QPointer<PrintDialog> dialog = new PrintDialog;
    dialog->show();
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->ui.textBrowser_status->toPlainText().contains("started"); },
                                    120000));
        EXPECT_FALSE(dialog->ui.pushButton_processStart->isEnabled()) << "a second conversion cannot start";
        delete dialog.data();
    });
    QElapsedTimer clock;
    clock.start();
    convert(*dialog);
    EXPECT_TRUE(dialog.isNull());
    // Left alone, the converter runs ten minutes; ended, the wait is far shorter.
    EXPECT_LT(clock.elapsed(), 300000);
}

} // namespace
