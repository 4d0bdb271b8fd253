#pragma once
// The job-sending thread of one confirmed print: asks the window to slice
// when needed, asks about filament, checks the printer once more and streams
// the file to port 9100 or the USB pipe while the user can cancel.
#include "printers/usb/Communication.h"

#include <QString>
#include <QThread>
#include <atomic>
#include <functional>

class NetworkInterfaceSource;

class printControl : public QThread {
    Q_OBJECT
public:
    printControl();
    ~printControl() override;

    // Written by the window before start.
    QObject* m_mainWindow = nullptr;
    QString m_connectionType; // "Network" or "USB"
    QString m_printerAddress; // IPv4 address or USB serial number
    QString m_printerName;    // as the window shows it, for the message of a printer out of reach
    QString m_gcodeFilePath;
    QString m_filePath;
    std::atomic<float> m_filamentNeeded{0.0f}; // metres
    int m_filaRemains = 0;
    bool m_layerViewFlag = false;
    bool m_gcodeModeFlag = false;

    // Shared with the window's slots: results first, then the completion flag.
    std::atomic<bool> m_cancelFlag{false};
    std::atomic<bool> m_yesFlag{false};
    std::atomic<bool> m_sliceResultFlag{false};
    std::atomic<bool> m_completeFlag{false};

    // The window's two answers: each writes its results and then, with
    // release, the completion flag the job waits on.
    void publishSlice(bool succeeded, float filamentNeeded);
    void publishAnswer(bool yes);
    // The window is going away: cancel, stop waiting for it, end every wait.
    // The caller then joins the thread.
    void abandon();

    // Seams for tests: the machine's interfaces (not owned) and the USB
    // printer lookup by serial number.
    void setInterfaceSource(const NetworkInterfaceSource* source) { interfaces = source; }
    void setUsbFinder(std::function<PrinterInterface(const QString& serial)> finder) { usbFinder = std::move(finder); }

    bool fileControl(const QString& filePath);
    bool fileToNetworkPrinter(const QString& filePath, const QString& address);
    bool fileToUSBPrinter(const QString& filePath, const QString& serial);

signals:
    void sendDialogContents(QString p_message, int p_type, bool p_OkVisible, bool p_cancelVisible, bool p_yesVisible,
                            bool p_noVisible, bool p_delay);
    void sendProgressValue(int value);
    bool sendSliceSignal();
    void sendLayerViewerMode();
    void sendDialogExec(QString p_message, int p_type, bool p_OkVisible, bool p_cancelVisible, bool p_yesVisible,
                        bool p_noVisible, bool p_delay);
    void sendClose();

public slots:
    void threadCancel();

protected:
    void run() override;

private:
    // Polls the completion flag every 10 ms; false when the window went away.
    bool waitForWindow();
    void show(const char* id, int type, bool ok, bool cancel = false, bool delay = false);
    // "Preparing the print" with the spinner and Cancel.
    void showPreparing();
    // True when the user cancelled: `connection` (when given) is reset and the
    // job's end shown.
    bool endedByCancel(class QTcpSocket* connection = nullptr);
    // Sends the open file through `sink`, reporting as the user sees it;
    // `abort` runs on every end but the whole file sent, before the notice.
    bool stream(const QString& filePath, qint64 size, class ChunkSink& sink,
                const std::function<void()>& abort = {});

    std::atomic<bool> windowGone{false};
    const NetworkInterfaceSource* interfaces = nullptr;
    std::function<PrinterInterface(const QString&)> usbFinder;
};
