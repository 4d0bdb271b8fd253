#include "printers/PrintDialog.h"

#include "printers/ChunkSender.h"
#include "printers/usb/USBDevicesFinder.h"

#include <QDebug>
#include <QFile>
#include <QFileDialog>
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

QString local8Bit(const QByteArray& bytes)
{
    // Output ends at its first zero byte, as a C string would.
    const int end = bytes.indexOf('\0');
    return QString::fromLocal8Bit(end < 0 ? bytes : bytes.left(end));
}

} // namespace

PrintDialog::PrintDialog(QWidget* parent, Qt::WindowFlags flags, const QString&, const QString&, const QString&)
    : QDialog(parent, flags), process(new QProcess)
{
    ui.setupUi(this);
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

bool PrintDialog::runConverter(const QString& program, const QStringList& arguments)
{
    process->start(program, arguments, QIODevice::ReadWrite);
    if (!process->waitForStarted(startLimitMs)) {
        qDebug() << "converter did not start:" << program << process->errorString();
        return false;
    }
    // The converter owns the length of its run; its output still reaches the
    // monitors while we wait.
    process->waitForFinished(-1);
    return true;
}

PrintDialog::FileChooser& PrintDialog::fileChooser()
{
    static FileChooser chooser = [](QWidget* parent, const QString& title, const QString& filter) {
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
    const bool started = runConverter(converterOf(versionIndex), arguments);
    const bool ok = started && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    ReadStdOutput(ok ? QStringLiteral("trobex process completed") : QStringLiteral("trobex process failed"));
}

bool PrintDialog::GcodeToBinStart(const QString& input, const QString& output)
{
    const bool started = runConverter(QStringLiteral("trobex_v3_0_4_2path.exe"), {input, output});
    const bool ok = started && process->exitStatus() == QProcess::NormalExit;
    ReadStdOutput(ok ? QStringLiteral("trobex process completed") : QStringLiteral("trobex process failed"));
    return ok;
}

void PrintDialog::ReadStdOutput()
{
    ui.textBrowser_status->append(local8Bit(process->readAllStandardOutput()));
}

void PrintDialog::ReadErrOutput()
{
    ui.textBrowser_error->append(local8Bit(process->readAllStandardError()));
}

void PrintDialog::ReadStdOutput(QString text)
{
    ui.textBrowser_status->append(text);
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
        if (!file.open(QIODevice::ReadOnly))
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
