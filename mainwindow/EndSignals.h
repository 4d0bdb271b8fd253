#pragma once
// SIGTERM, SIGINT and SIGHUP ask the window to end, as a confirmed close
// does. The handler only notes the signal (one byte into a socket pair); the
// window's thread reads it and does the ending, where anything may be done.
// A second signal of these while the first is still being answered ends
// the program at once, as it did before (the next start removes what that
// leaves).
#include <QObject>

class QSocketNotifier;

class EndSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; the newest instance gets the signals.
    explicit EndSignals(QObject* parent = nullptr);
    // Puts back the handlers that were there before.
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // Whether the handlers stand (a socket pair could be made).
    bool installed() const { return m_notifier != nullptr; }

signals:
    // On the thread that made this object, once per signal.
    void arrived(int signal);

private:
    void readNoted();

    int m_read = -1;
    int m_write = -1;
    int m_previousWrite = -1;
    QSocketNotifier* m_notifier = nullptr;
    struct Previous;
    Previous* m_previous = nullptr;
};
