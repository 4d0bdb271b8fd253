#include "printers/PrintDialog.h"

#include "dialogs/OutOfMemoryGuard.h"
#include "printers/ChunkSender.h"
#include "profiles/RegularFile.h"
#include "printers/usb/USBDevicesFinder.h"

#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <vector>

namespace {

const char* const versions[][2] = {
    {"v2_0_7", "trobex_v2_0_7_2path.exe"}, {"v2_0_8", "trobex_v2_0_8_2path.exe"},
    {"v2_1_0", "trobex_v2_1_0_2path.exe"}, {"v2_1_1", "trobex_v2_1_1_2path.exe"},
    {"v2_1_3", "trobex_v2_1_3_2path.exe"}, {"v3_0_0", "trobex_v3_0_0_2path.exe"},
    {"v3_0_3", "trobex_v3_0_3_2path.exe"},
};
const int versionCount = int(sizeof versions / sizeof versions[0]);
const int startLimitMs = 5000;

// What the converter wrote at one time, as text.
QString decoded(QTextDecoder& decoder, const QByteArray& bytes)
{
    // Output ends at its first zero byte, as a C string would.
    const int end = bytes.indexOf('\0');
    return decoder.toUnicode(end < 0 ? bytes : bytes.left(end));
}

// The converter's output is text, never markup: it goes in as it stands, and
// only its last `PrintDialog::monitorLimit` characters stay. A line of our own
// starts on a line of its own; the converter's output runs on as written.
void appendToMonitor(QTextBrowser* monitor, const QString& text, bool ownLine)
{
    QScrollBar* bar = monitor->verticalScrollBar();
    const bool following = bar->value() >= bar->maximum();
    QTextDocument* document = monitor->document();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    if (ownLine && !cursor.block().text().isEmpty())
        cursor.insertBlock();
    cursor.insertText(text);
    // Dropped as a change of its own: one change from the front to the end
    // would lay the whole monitor out again, about 0.2 s a time at 1 MB.
    const int over = document->characterCount() - 1 - PrintDialog::monitorLimit;
    if (over > 0) {
        cursor.setPosition(0);
        cursor.setPosition(over, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    if (following)
        bar->setValue(bar->maximum());
}

} // namespace

PrintDialog::PrintDialog(QWidget* parent, Qt::WindowFlags flags, const QString&, const QString&, const QString&)
    : QDialog(parent, flags), process(new QProcess),
      outDecoder(QTextCodec::codecForLocale()->makeDecoder()), errDecoder(QTextCodec::codecForLocale()->makeDecoder())
{
    ui.setupUi(this);
    // Text dropped from the front must not live on in an undo history.
    for (QTextBrowser* monitor : {ui.textBrowser_status, ui.textBrowser_error})
        monitor->document()->setUndoRedoEnabled(false);
    ui.comboBox_trobex_modeSetting->addItems({QStringLiteral("New"), QStringLiteral("Old")});
    ui.comboBox_trobex_modeSetting->setCurrentIndex(0);
    for (const auto& version : versions)
        ui.comboBox_trobex_version->addItem(QLatin1String(version[0]));
    ui.comboBox_trobex_version->setCurrentIndex(versionCount - 1);

    connect(ui.pushButton_processStart, &QPushButton::clicked, this, [this] { GcodeToBinStart(); });
    connect(process, &QProcess::readyReadStandardOutput, this, [this] { ReadStdOutput(); });
    connect(process, &QProcess::readyReadStandardError, this, &PrintDialog::ReadErrOutput);
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, &PrintDialog::exitTrobex);
    connect(&transfer, &transferFile::SendStatus, this, [this](QString text) { ReadStdOutput(text); });
}

PrintDialog::~PrintDialog()
{
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(startLimitMs);
    }
    delete process;
}

QString PrintDialog::outputPath(const QString& input, int mode)
{
    const QString suffix = mode == 0 ? QStringLiteral(".v2New.bin") : QStringLiteral(".v2.bin");
    const QString gcode = QStringLiteral(".gcode");
    // Only the extension goes: cutting six characters from any name would
    // eat into the name or its folder.
    if (input.endsWith(gcode))
        return input.left(input.size() - gcode.size()) + suffix;
    return input + suffix;
}

QString PrintDialog::converterOf(int versionIndex)
{
    if (versionIndex < 0 || versionIndex >= versionCount)
        return QString();
    return QLatin1String(versions[versionIndex][1]);
}

PrintDialog::Run PrintDialog::runConverter(const QString& program, const QStringList& arguments)
{
    process->start(program, arguments, QIODevice::ReadWrite);
    if (!process->waitForStarted(startLimitMs)) {
        qDebug() << "converter did not start:" << program << process->errorString();
        return Run::NotStarted;
    }
    // The converter owns the length of its run. The window lives meanwhile:
    // its output reaches the monitors read by read and the window repaints.
    if (process->state() != QProcess::NotRunning) {
        QPointer<PrintDialog> self(this);
        QEventLoop loop;
        connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, &QEventLoop::quit);
        ui.pushButton_processStart->setEnabled(false);
        loop.exec();
        if (!self)
            return Run::DialogGone;
        ui.pushButton_processStart->setEnabled(true);
    }
    return Run::Ended;
}

PrintDialog::FileChooser& PrintDialog::fileChooser()
{
    static FileChooser chooser = [](QWidget* parent, const QString& title, const QString& filter) {
        needRoomForFileDialog(title);
        return QFileDialog::getOpenFileName(parent, title, QString(), filter);
    };
    return chooser;
}

void PrintDialog::GcodeToBinStart()
{
    modeIndex = ui.comboBox_trobex_modeSetting->currentIndex();
    versionIndex = ui.comboBox_trobex_version->currentIndex();
    const QString input = fileChooser()(this, QStringLiteral("Select a g-code file to transform"),
                                        QStringLiteral("G-code type(*.gcode)"));
    if (input.isEmpty())
        return;
    const QString output = outputPath(input, modeIndex);
    QStringList arguments;
    if (modeIndex == 1)
        arguments << QStringLiteral("old");
    arguments << input << output;
    // No main window is given to this dialog, so there is no view to repaint.
    const Run run = runConverter(converterOf(versionIndex), arguments);
    if (run == Run::DialogGone)
        return;
    const bool ok = run == Run::Ended && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    ReadStdOutput(ok ? QStringLiteral("trobex process completed") : QStringLiteral("trobex process failed"));
}

bool PrintDialog::GcodeToBinStart(const QString& input, const QString& output)
{
    const Run run = runConverter(QStringLiteral("trobex_v3_0_4_2path.exe"), {input, output});
    if (run == Run::DialogGone)
        return false;
    const bool ok = run == Run::Ended && process->exitStatus() == QProcess::NormalExit;
    ReadStdOutput(ok ? QStringLiteral("trobex process completed") : QStringLiteral("trobex process failed"));
    return ok;
}

void PrintDialog::ReadStdOutput()
{
    appendToMonitor(ui.textBrowser_status, decoded(*outDecoder, process->readAllStandardOutput()), false);
}

void PrintDialog::ReadErrOutput()
{
    appendToMonitor(ui.textBrowser_error, decoded(*errDecoder, process->readAllStandardError()), false);
}

void PrintDialog::ReadStdOutput(QString text)
{
    appendToMonitor(ui.textBrowser_status, text, true);
}

void PrintDialog::exitTrobex(int exitCode, QProcess::ExitStatus exitStatus)
{
    qDebug() << "finished";
    qDebug() << "exitcode" << exitCode;
    qDebug() << "exitstatus" << exitStatus;
}

void PrintDialog::PrinterConnect()
{
}

void PrintDialog::PrintStart()
{
    const QString path = fileChooser()(this, QStringLiteral("Select a bin file to send to Plova"),
                                       QStringLiteral("Binary File (*.bin)"));
    if (path.isEmpty())
        return;
    QFile* file = new QFile(path, &transfer);
    transfer.readFile(file);
}

void PrintDialog::usbPrint()
{
    const QString path = fileChooser()(this, QStringLiteral("Select a model file to open"),
                                       QStringLiteral("Binary (*.bin)"));
    if (path.isEmpty())
        return;
    const std::vector<PrinterInterface> printers = GetAllCommunicationInterface(vendorId, productId);
    qDebug() << printers.size();
    std::vector<char> chunk(ChunkSender::chunkSize);
    for (const PrinterInterface& printer : printers) {
        QFile file(path);
        if (!profiles::openRegularFile(file))
            continue;
        for (;;) {
            const qint64 got = file.read(chunk.data(), qint64(chunk.size()));
            if (got <= 0)
                break;
            if (!printer->WriteDataToPrinter(chunk.data(), int(got))) {
                qDebug() << "USB send fail!!!!";
                break;
            }
        }
    }
}
