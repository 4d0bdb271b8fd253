#pragma once
// Converts a G-code file into a printer job file with the family's outside
// converter "trobex" and sends job files unchanged, showing the converter's
// output and the transfer texts in two monitors.
#include <functional>
#include <memory>
#include "printers/transferFile.h"
#include "ui_PrintDialog.h"

#include <QDialog>
#include <QProcess>
#include <QString>
#include <QTextCodec>

class PrintDialog : public QDialog {
    Q_OBJECT
public:
    PrintDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags(), const QString& = QString(),
                const QString& = QString(), const QString& = QString());
    ~PrintDialog() override;

    // The job file beside `input`: a final ".gcode" gives way to the mode's suffix.
    static QString outputPath(const QString& input, int mode);
    // The converter program of a version list entry.
    static QString converterOf(int versionIndex);

    bool GcodeToBinStart(const QString& input, const QString& output);

    // The monitors keep the last this many characters of what they were given.
    static const int monitorLimit = 1 << 20;

    // Picks the file to convert or send; tests replace it. Empty: nothing chosen.
    using FileChooser = std::function<QString(QWidget* parent, const QString& title, const QString& filter)>;
    static FileChooser& fileChooser();

    Ui_PrintDialog ui;

public slots:
    void GcodeToBinStart();
    void ReadStdOutput();
    void ReadErrOutput();
    void ReadStdOutput(QString text);
    void exitTrobex(int exitCode, QProcess::ExitStatus exitStatus);
    void PrinterConnect();
    void PrintStart();
    void usbPrint();

private:
    enum class Run { NotStarted, Ended, DialogGone };
    // Starts the converter and waits for it, the window living meanwhile.
    Run runConverter(const QString& program, const QStringList& arguments);

    QObject* mainWindow = nullptr;
    QProcess* process;
    // The converter's streams in the local encoding; a character split
    // between two reads is put together again.
    std::unique_ptr<QTextDecoder> outDecoder;
    std::unique_ptr<QTextDecoder> errDecoder;
    transferFile transfer;
    int modeIndex = 0;
    int versionIndex = 0;
    const int vendorId = 0x5E2D;
    const int productId = 0x7E14;
};
