#include "mainwindow/EndSignals.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr size_t kCount = sizeof kEndSignals / sizeof kEndSignals[0];

// What the handler may touch: lock-free atomics only.
std::atomic<int> g_write {-1};
std::atomic<bool> g_noted {false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handler needs lock-free atomics");

extern "C" void noteEndSignal(int signal)
{
    const int savedErrno = errno;
    const int fd = g_write.load();
    if (fd < 0 || g_noted.exchange(true)) {
        // Nobody to answer, or the answer is taking too long for the user:
        // the signal does what it always did.
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        sigemptyset(&standard.sa_mask);
        sigaction(signal, &standard, nullptr);
        raise(signal);
        errno = savedErrno;
        return;
    }
    const unsigned char byte = static_cast<unsigned char>(signal);
    // Non-blocking: a full pipe means a signal is noted already.
    const ssize_t written = write(fd, &byte, 1);
    (void)written;
    errno = savedErrno;
}

} // namespace

struct EndSignals::Previous {
    struct sigaction actions[kCount];
};

EndSignals::EndSignals(QObject* parent)
    : QObject(parent)
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0)
        return;
    m_read = pair[0];
    m_write = pair[1];
    m_notifier = new QSocketNotifier(m_read, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readNoted(); });

    m_previousWrite = g_write.exchange(m_write);
    g_noted = false;
    m_previous = new Previous;
    struct sigaction noted {};
    noted.sa_handler = noteEndSignal;
    // A system call the window's thread is in goes on rather than fail.
    noted.sa_flags = SA_RESTART;
    sigemptyset(&noted.sa_mask);
    for (size_t i = 0; i < kCount; ++i)
        sigaction(kEndSignals[i], &noted, &m_previous->actions[i]);
}

EndSignals::~EndSignals()
{
    if (!m_previous)
        return;
    for (size_t i = 0; i < kCount; ++i)
        sigaction(kEndSignals[i], &m_previous->actions[i], nullptr);
    delete m_previous;
    g_write = m_previousWrite;
    delete m_notifier;
    ::close(m_read);
    ::close(m_write);
}

void EndSignals::readNoted()
{
    unsigned char bytes[16];
    ssize_t got;
    while ((got = ::read(m_read, bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < got; ++i)
            emit arrived(int(bytes[i]));
}
