// slice_bench: times one slicing run from model files to the final G-code file.
//
//   slice_bench <PRINTER_MODEL> <MATERIAL> <output.gcode> <model file>... [--profile <file>]
//
// It runs with a private data folder (so no thumbnail and no stored settings
// reach the header), prints the time of each step, the layer count and the
// peak memory, and exits non-zero with a message on standard error on any
// failure. It refuses a plate the window would refuse (a model outside the
// printable area), an output that is one of the files it reads, lies in the
// program's shipped data or is one of its programs, and the output file is
// replaced only by a whole job, in the folder checked at the start; a folder
// that takes no new file is refused then, before any model is read. A
// descriptor ("-", /dev/stdout, /dev/fd/N, /proc/self/fd/N) takes the job as
// it is open, appended to a file opened to append, and is never replaced by
// the file's name; another process's descriptor is refused. With standard
// output the timing lines go to standard error. Out of memory it says so and
// exits 1; on SIGINT, SIGTERM, SIGHUP, SIGQUIT and the like it stops, removes
// its temporary files and exits with 128 + the signal; the output stays as it
// was in both. A signal that comes once the new job is in place ends the run
// as done (exit 0), saying so. A standard output nobody reads any more loses
// the timing lines, not the job.
#include "engine/ConfigSettings.h"
#include "engine/GCodeExport.h"
#include "engine/TextFormat.h"
#include "job/SlicingRun.h"
#include "model/ModelIO.h"
#include "model/PlacedMesh.h"
#include "model/VolumeDisplay.h"
#include "profiles/MachineProfile.h"
#include "profiles/FilePlace.h"
#include "profiles/PathFinder.h"
#include "profiles/PrinterModelFiles.h"
#include "profiles/RegularFile.h"
#include "profiles/SafeFileWriter.h"
#include "profiles/SliceProfile.h"
#include "slicer/ProcessorWindow.h"
#include "slicer/ProgressSink.h"
#include "harness/slicer/QuietWindow.h"
#include "slicer/InfillVoxel.h"
#include "slicer/ZOLTfffProcessor.h"
#include "slicer/zoltDataStorage.h"
#include "viewer/PrintableRoom.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <linux/magic.h>
#include <mutex>
#include <new>
#include <omp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

const char* const kModels[] = {"KV410", "KV520", "KV521", "KV522", "KV630"};
const char* const kMaterials[] = {"PLA", "ABS", "WOOD", "PETG", "HIPS"};

long peakRssKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// The run's data folder, in a plain buffer: the ends that skip main's own
// clean-up (the runtime ending the program, a signal not answered in time, a
// fatal signal) remove it from here, where memory may have run out.
char g_home[4096];
// Set once main returns or throws: an exit before then is the runtime's.
std::atomic<bool> g_mainDone {false};
// Set once the new job stands at the output: a forced end after it is a success.
std::atomic<bool> g_jobInPlace {false};

// Removes `name` in the folder `at`, a folder with all it holds. System calls
// alone, no allocation and no lock, so a signal handler may call it. Links are
// removed, never followed.
void removeTree(int at, const char* name, int depth) noexcept
{
    if (::unlinkat(at, name, 0) == 0 || errno != EISDIR || depth > 8)
        return;
    const int folder = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    // Entries removed while the folder is read may hide others: read it again
    // until a pass removes nothing.
    for (bool removed = true; removed;) {
        removed = false;
        ::lseek(folder, 0, SEEK_SET);
        alignas(dirent64) char entries[2048];
        for (ssize_t n; (n = ::getdents64(folder, entries, sizeof entries)) > 0;) {
            for (ssize_t offset = 0; offset < n;) {
                const auto* entry = reinterpret_cast<const dirent64*>(entries + offset);
                offset += entry->d_reclen;
                const char* entryName = entry->d_name;
                if (std::strcmp(entryName, ".") == 0 || std::strcmp(entryName, "..") == 0)
                    continue;
                removeTree(folder, entryName, depth + 1);
                struct stat gone;
                removed |= ::fstatat(folder, entryName, &gone, AT_SYMLINK_NOFOLLOW) != 0;
            }
        }
    }
    ::close(folder);
    ::unlinkat(at, name, AT_REMOVEDIR);
}

void removeTemporaries() noexcept
{
    const int saved = errno;
    if (g_home[0])
        removeTree(AT_FDCWD, g_home, 0);
    // The writer's temporary beside the output, where it has a name.
    SafeFileWriter::removeNamedTemporaries();
    errno = saved;
}

// A crash or an abort still takes the data folder along; the signal then
// ends the program as it would have.
void whenFatal(int signal)
{
    static std::atomic<bool> once {false};
    if (!once.exchange(true))
        removeTemporaries();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void removeTemporariesOnFatalSignals()
{
    for (int s : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
        // A sanitizer's or a tool's own handler stays: its report matters more.
        struct sigaction now {};
        if (sigaction(s, nullptr, &now) != 0 || now.sa_handler != SIG_DFL)
            continue;
        struct sigaction fatal {};
        fatal.sa_handler = whenFatal;
        sigemptyset(&fatal.sa_mask);
        sigaction(s, &fatal, nullptr);
    }
}

// Each descriptor open when the run began, with the file it was open on: a
// descriptor the output names must be one of these, not one the run opened
// since (its signal watcher's, Qt's) under the same number.
struct Inherited {
    int fd;
    dev_t device;
    ino_t inode;
};
std::vector<Inherited> g_inherited;

// Taken first thing, before the run opens anything.
void noteInheritedDescriptors()
{
    auto note = [](int fd) {
        struct stat status {};
        if (::fstat(fd, &status) == 0)
            g_inherited.push_back({fd, status.st_dev, status.st_ino});
    };
    const int list = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = list >= 0 ? ::fdopendir(list) : nullptr;
    if (!folder) {
        // Without /proc no other descriptor can be named but by "-".
        if (list >= 0)
            ::close(list);
        for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
            note(fd);
        return;
    }
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == 0 && fd != list && fd >= 0 && fd <= INT_MAX)
            note(int(fd));
    }
    ::closedir(folder);
}

// Whether `fd` is open on the file it was open on when the run began.
bool openWhenTheRunBegan(int fd, const struct stat& now)
{
    return std::any_of(g_inherited.begin(), g_inherited.end(), [&](const Inherited& was) {
        return was.fd == fd && was.device == now.st_dev && was.inode == now.st_ino;
    });
}

// Standard input, output and error closed when the run began: the first files
// it opens would take their numbers, and the timing lines would go into them.
// Each gets an end of a pipe whose other end is closed; a job sent to it
// (/dev/stdout) is refused, as the stream was not open when the run began.
void keepStandardStreamsOpen()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            const int null = ::open("/dev/null", O_RDWR);
            if (null >= 0 && null != fd) {
                ::dup2(null, fd);
                ::close(null);
            }
            continue;
        }
        const int kept = fd == STDIN_FILENO ? ends[0] : ends[1];
        const int other = fd == STDIN_FILENO ? ends[1] : ends[0];
        if (kept != fd) {
            ::dup2(kept, fd);
            ::close(kept);
        } else {
            ::fcntl(fd, F_SETFD, 0);
        }
        if (other != fd)
            ::close(other);
    }
}

// The OpenMP runtime ends the program with exit(1) when it cannot start a
// thread or allocate its own records, which only a lack of memory causes
// here; the run's line and clean-up still belong to it.
void whenTheRuntimeEnds()
{
    if (g_mainDone.load(std::memory_order_acquire))
        return;
    static const char kLine[] = "slice_bench: not enough memory\n";
    if (::write(STDERR_FILENO, kLine, sizeof(kLine) - 1) < 0) {
        // Nothing else could tell the user.
    }
    removeTemporaries();
}

struct MainDone {
    ~MainDone() { g_mainDone.store(true, std::memory_order_release); }
};

// SIGINT, SIGTERM, SIGHUP, SIGQUIT and the other signals that would end the
// program end the run as a cancel does: the stages stop at their next look,
// the run's own clean-up removes its files and main exits with 128 + the
// signal. Made before any other thread, so every thread inherits the blocked
// signals and only the watcher takes them. A run that does not come to a stop
// within the deadline is ended here, its data folder removed first.
class SignalStop {
public:
    SignalStop()
    {
        sigemptyset(&m_signals);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU}) {
            // One ignored when the run began (nohup, a background job) stays ignored.
            struct sigaction now {};
            if (sigaction(s, nullptr, &now) == 0 && now.sa_handler == SIG_IGN)
                continue;
            sigaddset(&m_signals, s);
        }
        pthread_sigmask(SIG_BLOCK, &m_signals, nullptr);
        m_signalFd = signalfd(-1, &m_signals, SFD_CLOEXEC);
        m_endFd = eventfd(0, EFD_CLOEXEC);
        m_watcher = std::thread([this] { watch(); });
    }
    ~SignalStop()
    {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_done = true;
        }
        m_wake.notify_all();
        // Woken at once: the run's end must not wait for a polling tick.
        const uint64_t one = 1;
        if (m_endFd >= 0 && ::write(m_endFd, &one, sizeof one) < 0)
            std::perror("slice_bench: waking the signal watcher");
        m_watcher.join();
        for (int fd : {m_signalFd, m_endFd})
            if (fd >= 0)
                ::close(fd);
    }
    SignalStop(const SignalStop&) = delete;
    SignalStop& operator=(const SignalStop&) = delete;

    // The signal that came, or 0.
    int signal() const { return m_signal.load(std::memory_order_acquire); }
    const std::atomic<bool>& stop() const { return m_stop; }
    // The processor told to stop when a signal comes; null for none.
    void watchProcessor(ZOLTfffProcessor* processor)
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_processor = processor;
        if (processor && m_signal.load())
            processor->requestStop();
    }

private:
    // Only when the descriptors could not be made: the watcher looks this often.
    static constexpr auto kTick = std::chrono::milliseconds(100);
    static constexpr auto kDeadline = std::chrono::seconds(10);

    bool done()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_done;
    }

    void watch()
    {
        int taken = -1;
        if (m_signalFd >= 0 && m_endFd >= 0) {
            pollfd watched[2] = {{m_signalFd, POLLIN, 0}, {m_endFd, POLLIN, 0}};
            while (taken <= 0 && !done()) {
                if (::poll(watched, 2, -1) <= 0 || !(watched[0].revents & POLLIN))
                    continue;
                signalfd_siginfo info {};
                if (::read(m_signalFd, &info, sizeof info) == ssize_t(sizeof info))
                    taken = int(info.ssi_signo);
            }
        } else {
            const timespec tick {0, long(std::chrono::nanoseconds(kTick).count())};
            while (taken <= 0 && !done())
                taken = sigtimedwait(&m_signals, nullptr, &tick);
        }
        if (taken <= 0)
            return;
        std::unique_lock<std::mutex> lock(m_lock);
        m_signal.store(taken);
        m_stop.store(true);
        if (m_processor)
            m_processor->requestStop();
        // Said at once: whoever sent it learns that it was taken.
        std::fprintf(stderr, "slice_bench: %s: stopping\n", strsignal(taken));
        if (m_wake.wait_for(lock, kDeadline, [this] { return m_done; }))
            return;
        const bool inPlace = g_jobInPlace.load(std::memory_order_acquire);
        std::fprintf(stderr, "slice_bench: did not stop within %d s of the signal%s\n",
                     int(std::chrono::seconds(kDeadline).count()), inPlace ? "; the new job is in place" : "");
        removeTemporaries();
        _exit(inPlace ? 0 : 128 + taken);
    }

    sigset_t m_signals;
    std::atomic<int> m_signal {0};
    std::atomic<bool> m_stop {false};
    std::mutex m_lock;
    ZOLTfffProcessor* m_processor = nullptr; // under m_lock
    std::condition_variable m_wake;
    bool m_done = false;
    int m_signalFd = -1;
    int m_endFd = -1;
    std::thread m_watcher;
};

// The stages look at their progress display for a cancel: here it is the signal.
class StopSink : public ProgressSink {
public:
    explicit StopSink(const std::atomic<bool>& stop) : m_stop(stop) {}
    void begin(const QString&, int) override {}
    void setValue(int) override {}
    bool wasCanceled() const override { return m_stop.load(std::memory_order_acquire); }
    void end() override {}

private:
    const std::atomic<bool>& m_stop;
};

// The window's side of the processor, without a window.
class HeadlessWindow : public QuietWindow {
public:
    HeadlessWindow(QString model, int adhesion, const std::atomic<bool>& stop)
        : m_model(std::move(model)), m_adhesion(adhesion), m_sink(stop)
    {
    }
    int layers = 0;

    ProgressSink* progressSink() override { return &m_sink; }

    void showWarning(const QString& text) override
    {
        std::fprintf(stderr, "warning: %s\n", text.toLocal8Bit().constData());
    }
    void updateLayerPaths(engine::GCodeExport&) override { ++layers; }
    void clearLayerPaths() override { layers = 0; }
    QString printerModelCode() const override { return m_model; }
    int platformAdhesion() const override { return m_adhesion; }

private:
    QString m_model;
    int m_adhesion;
    StopSink m_sink;
};

// The OpenMP runtime ends the program when a thread cannot be started, at the
// first region that needs it. Starting them here first, all at once, finds
// out while the run can still answer: with fewer threads when not all start.
// The stacks of the threads that started stay in the C library's cache for
// the runtime's own.
int startThreads(int wanted)
{
    std::mutex hold;
    std::unique_lock<std::mutex> holding(hold);
    std::vector<pthread_t> started;
    started.reserve(size_t(std::max(wanted, 1)));
    auto wait = [](void* lock) -> void* {
        std::lock_guard<std::mutex> once(*static_cast<std::mutex*>(lock));
        return nullptr;
    };
    for (int i = 1; i < wanted; ++i) {
        pthread_t id;
        if (pthread_create(&id, nullptr, wait, &hold) != 0)
            break;
        started.push_back(id);
    }
    holding.unlock();
    for (pthread_t id : started)
        pthread_join(id, nullptr);
    const int threads = int(started.size()) + 1;
    if (threads < wanted) {
        std::fprintf(stderr, "slice_bench: only %d of %d threads could be started\n", threads, wanted);
        omp_set_num_threads(threads);
    }
    // The runtime's team, made now while the stacks are at hand.
    int team = 0;
#pragma omp parallel
    {
#pragma omp master
        team = omp_get_num_threads();
    }
    return team;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The process whose descriptors the folder `path` lists (/proc/<pid>/fd,
// /proc/<pid>/task/<tid>/fd, reached by any name: /dev/fd, /proc/self/fd,
// /proc/thread-self/fd); 0 for any other folder.
long descriptorFolderOwner(const QByteArray& path)
{
    char resolved[PATH_MAX];
    struct statfs system {};
    if (!::realpath(path.constData(), resolved) || ::statfs(resolved, &system) != 0
        || system.f_type != PROC_SUPER_MAGIC)
        return 0;
    const QList<QByteArray> parts = QByteArray(resolved).split('/');
    // "", "proc", pid, "fd" or "", "proc", pid, "task", tid, "fd"
    const bool listing = (parts.size() == 4 && parts[3] == "fd")
        || (parts.size() == 6 && parts[3] == "task" && parts[5] == "fd");
    bool number = false;
    const long pid = parts.size() > 2 ? parts[2].toLong(&number) : 0;
    return listing && parts[1] == "proc" && number && pid > 0 ? pid : 0;
}

// A descriptor's name in a listing as the kernel takes it: digits, no leading zero.
int descriptorNumber(const QByteArray& name)
{
    bool number = false;
    const int fd = name.toInt(&number);
    const bool digits =
        !name.isEmpty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
    const bool plain = digits && (name.size() == 1 || name[0] != '0');
    return number && plain ? fd : -1;
}

// What the output names when it names a descriptor.
struct NamedDescriptor {
    int fd = -1;         // the run's own descriptor to write through; -1 for none
    std::string refusal; // why a descriptor it names is not written
};

// The descriptor the output names: "-", and any name of a descriptor of this
// process (/dev/stdout, /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N,
// a link the user made to one, with a trailing slash or not) is written as it
// is open, never replaced by the name of the file it is open on: that file may
// be opened to append, or removed. Another process's descriptor is refused.
// The one place that tells a descriptor from a file's path.
NamedDescriptor descriptorNamed(const QString& output)
{
    if (output == QLatin1String("-"))
        return {STDOUT_FILENO, {}};
    QByteArray path = QFile::encodeName(output);
    for (int depth = 0; depth < 40; ++depth) {
        while (path.size() > 1 && path.endsWith('/'))
            path.chop(1);
        const int slash = path.lastIndexOf('/');
        const QByteArray name = path.mid(slash + 1);
        const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
        if (const long owner = descriptorFolderOwner(folder)) {
            struct stat thread {};
            const bool own = owner == long(::getpid())
                || ::stat(("/proc/self/task/" + QByteArray::number(qlonglong(owner))).constData(), &thread) == 0;
            if (!own)
                return {-1, "it is a descriptor of another process (" + std::to_string(owner)
                                + "), which this run does not hold"};
            const int fd = descriptorNumber(name);
            if (fd < 0)
                return {-1, "it names no descriptor"};
            return {fd, {}};
        }
        struct stat status {};
        char target[PATH_MAX];
        if (::lstat(path.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            return {};
        const ssize_t n = ::readlink(path.constData(), target, sizeof target);
        if (n <= 0 || size_t(n) >= sizeof target)
            return {};
        const QByteArray to(target, int(n));
        path = to.startsWith('/') ? to : folder + '/' + to;
    }
    return {};
}

// The descriptor as messages name it.
std::string descriptorName(int fd)
{
    static const char* const kStandard[] = {"standard input", "standard output", "standard error"};
    return fd >= STDIN_FILENO && fd <= STDERR_FILENO ? kStandard[fd] : "descriptor " + std::to_string(fd);
}

// A file or a folder the program ships, and why the output may not be it.
struct ShippedFile {
    struct stat id;
    bool folder;
    std::string reason;
};

// The program's shipped data beside it, read by every later run and by the
// window: the printer folders, the translations and the shaders, and the
// configuration file.
const char* const kShippedFolders[] = {"profile", "languages", "shader"};
const char* const kShippedFiles[] = {"Config.xml"};

// `name` in `at` with every folder and file it holds; links in it are no part of it.
void addShipped(int at, const char* name, const std::string& top, int depth, std::vector<ShippedFile>& out)
{
    struct stat id {};
    if (depth > 16 || ::fstatat(at, name, &id, depth == 0 ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (S_ISREG(id.st_mode))
        out.push_back({id, false, "it is a file of the program's shipped " + top + " folder"});
    if (!S_ISDIR(id.st_mode))
        return;
    out.push_back({id, true, "it lies in the program's shipped " + top + " folder"});
    const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (depth == 0 ? 0 : O_NOFOLLOW));
    DIR* folder = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!folder) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(folder))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            addShipped(::dirfd(folder), entry->d_name, top, depth + 1, out);
    ::closedir(folder);
}

// This program, its fellow programs and libraries beside it, its configuration
// file and every folder and file of its shipped data; empty with `error` set
// when its own folder cannot be looked at.
std::vector<ShippedFile> shippedFiles(std::string* error)
{
    std::vector<ShippedFile> shipped;
    struct stat self {};
    if (::stat("/proc/self/exe", &self) == 0)
        shipped.push_back({self, false, "it is this program"});
    const int app = ::open(QFile::encodeName(QCoreApplication::applicationDirPath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = app >= 0 ? ::fdopendir(app) : nullptr;
    if (!folder) {
        if (app >= 0)
            ::close(app);
        *error = "the program's own folder cannot be looked at";
        return {};
    }
    while (const dirent* entry = ::readdir(folder)) {
        struct stat id {};
        if (::fstatat(::dirfd(folder), entry->d_name, &id, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(id.st_mode))
            continue;
        for (const char* file : kShippedFiles)
            if (std::strcmp(entry->d_name, file) == 0)
                shipped.push_back({id, false, std::string("it is the program's shipped ") + file});
        if (id.st_mode & 0111)
            shipped.push_back({id, false, "it is one of the program's own programs"});
    }
    for (const char* name : kShippedFolders)
        addShipped(::dirfd(folder), name, name, 0, shipped);
    ::closedir(folder);
    return shipped;
}

// What the output may not be: the input it is, or why else it is refused.
struct OutputCheck {
    QString input;
    std::string refusal;
};

// The one rule for the output, through its place as it is held open, so that
// no other name of a file (a link, a bind mount, "..") and no folder swapped
// since slips through: what stands there (the file the job would replace, or
// the standard stream as it is open) is compared by device and inode with
// every input and every file the program ships, and its folder with every
// shipped folder. A device or a pipe is written through, a regular file
// replaced; anything else at the place is refused.
OutputCheck checkOutput(const FilePlace& place, int stream, const QStringList& inputs)
{
    OutputCheck check;
    struct stat standing {}, link {}, folder {};
    bool exists = false, isLink = false;
    if (stream >= 0) {
        const std::string named = "it is " + descriptorName(stream);
        const int flags = ::fcntl(place.openDescriptor(), F_GETFL);
        if (::fstat(place.openDescriptor(), &standing) != 0 || !openWhenTheRunBegan(stream, standing))
            check.refusal = named + ", which was closed when the run began";
        else if (flags < 0)
            check.refusal = named + ", which cannot be looked at";
        else if ((flags & O_ACCMODE) == O_RDONLY)
            check.refusal = named + ", which is open for reading only";
        if (!check.refusal.empty())
            return check;
        // Only a file can be one the run reads or the program ships.
        exists = S_ISREG(standing.st_mode);
    } else {
        if (::fstat(place.folder(), &folder) != 0) {
            check.refusal = "its folder cannot be looked at";
            return check;
        }
        exists = ::fstatat(place.folder(), place.name().constData(), &standing, 0) == 0;
        isLink = ::fstatat(place.folder(), place.name().constData(), &link, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISLNK(link.st_mode);
        if (exists && !S_ISREG(standing.st_mode) && !S_ISCHR(standing.st_mode) && !S_ISFIFO(standing.st_mode)) {
            check.refusal = profiles::notRegularFileReason(standing.st_mode);
            return check;
        }
    }
    auto isIt = [&](const struct stat& file) {
        return (exists && sameFile(file, standing)) || (isLink && sameFile(file, link));
    };
    for (const QString& input : inputs) {
        struct stat file {};
        if (::stat(QFile::encodeName(input).constData(), &file) == 0) {
            if (isIt(file))
                check.input = input;
        } else if (stream < 0) {
            // Not there yet: the same name in the same folder.
            FilePlace other(input);
            struct stat otherFolder {};
            if (other.open() && ::fstat(other.folder(), &otherFolder) == 0 && sameFile(otherFolder, folder)
                && other.name() == place.name())
                check.input = input;
        }
        if (!check.input.isEmpty())
            return check;
    }
    for (const ShippedFile& shipped : shippedFiles(&check.refusal)) {
        if (shipped.folder ? stream < 0 && sameFile(shipped.id, folder) : isIt(shipped.id)) {
            check.refusal = shipped.reason;
            return check;
        }
    }
    if (!check.refusal.empty())
        return check;
    // A file to replace: a folder that takes no new file is told now, not
    // after the whole slice.
    QString why;
    if (stream < 0 && (!exists || S_ISREG(standing.st_mode)) && !SafeFileWriter::tryFolder(place, &why))
        check.refusal = "its folder takes no new file: " + why.toStdString();
    return check;
}

void printUsage(std::FILE* to)
{
    std::fprintf(to, "usage: slice_bench <KV410|KV520|KV521|KV522|KV630> <PLA|ABS|WOOD|PETG|HIPS> "
                     "<output.gcode> <model file>... [--profile <file>]\n"
                     "Slices the model files onto one plate of the printer model with the material's\n"
                     "shipped profile (or the given profile file) into the output file, and prints\n"
                     "the time of each step, the layer count and the peak memory. The output file is\n"
                     "replaced only by a whole job; \"-\" writes it to standard output as that is\n"
                     "open, /dev/fd/N to descriptor N. Give a path that starts with '-' after \"--\".\n");
}

int usage()
{
    printUsage(stderr);
    return 2;
}

// The options taken out of the arguments; false (with the exit code) when
// they ask for the usage or are not understood.
bool takeOptions(QStringList& args, QString& profilePath, int& exitCode)
{
    QStringList rest;
    bool options = true;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (!options || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            rest << arg;
        } else if (arg == QLatin1String("--")) {
            options = false;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            printUsage(stdout);
            exitCode = 0;
            return false;
        } else if (arg == QLatin1String("--profile") && i + 1 < args.size()) {
            profilePath = args.at(++i);
        } else {
            std::fprintf(stderr, "slice_bench: %s: %s\n",
                         arg == QLatin1String("--profile") ? "missing the file after" : "unknown option",
                         arg.toLocal8Bit().constData());
            exitCode = usage();
            return false;
        }
    }
    args = rest;
    return true;
}

// Centre the models on the bed as one plate, keeping their layout in x and y;
// each is dropped onto the plate on its own through the window's transfer, so
// an object that floats in its file is not sliced into empty layers.
void placeOnBed(zoltDataStorage& plate, const MachineProfile& machine)
{
    if (plate.volumes.empty())
        return;
    FPoint3 lo = plate.volumes.front().minF(), hi = plate.volumes.front().maxF();
    for (const zoltVolume& model : plate.volumes) {
        const FPoint3 a = model.minF(), b = model.maxF();
        lo = FPoint3(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
        hi = FPoint3(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z));
    }
    const bool centred = machine.machine_center_is_zero.value;
    const double target[2] = {centred ? 0.0 : machine.machine_width.value / 2.0,
                              centred ? 0.0 : machine.machine_depth.value / 2.0};
    const double shift[2] = {target[0] - (lo.x + hi.x) / 2.0, target[1] - (lo.y + hi.y) / 2.0};
    for (zoltVolume& model : plate.volumes) {
        // The display frame sits at the centre of the model's own box.
        const FPoint3 a = model.minF(), b = model.maxF();
        std::unique_ptr<VolumeDisplay> placed =
            VolumeDisplay::makePlainAt(FPoint3((a.x + b.x) / 2.0 + shift[0], (a.y + b.y) / 2.0 + shift[1], (a.z + b.z) / 2.0));
        placed->setVolume(&model);
        model.vbo.replace(std::move(placed));
        meshFromPlacedPoints(model);
    }
    plate.updateDataChange();
}

// Least and greatest of the placed points, each coordinate rounded to float
// after the comparison, which rounding keeps in order.
void placedBox(const zoltVolume& model, QVector3D& lo, QVector3D& hi)
{
    const std::vector<FPoint3>& world = model.worldPoints;
    if (world.empty())
        return;
    FPoint3 a = world.front(), b = world.front();
    for (const FPoint3& p : world) {
        for (int k = 0; k < 3; ++k) {
            a[k] = std::min(a[k], p[k]);
            b[k] = std::max(b[k], p[k]);
        }
    }
    lo = QVector3D(float(a.x), float(a.y), float(a.z));
    hi = QVector3D(float(b.x), float(b.y), float(b.z));
}

// The window refuses to slice a model outside the printable area (the machine
// less the skirt's or raft's room); so does the benchmark. The box is taken
// dropped onto the plate, as the transfer drops the mesh.
bool insidePrintableArea(const zoltDataStorage& plate, const QStringList& names, const ConfigSettings& settings,
                         const MachineProfile& machine, const QString& printerModel, QString* why)
{
    const placement::PrintableRoom room = placement::printableRoom(settings, machine);
    int i = 0;
    for (const zoltVolume& model : plate.volumes) {
        // The placed box in float, as the window's view gives it.
        QVector3D lo, hi;
        placedBox(model, lo, hi);
        hi.setZ(hi.z() - lo.z());
        lo.setZ(0.0f);
        if (!placement::boxInsideRoom(lo, hi, room)) {
            *why = QString::asprintf("a model of %s lies outside the printable area: %.1f x %.1f x %.1f mm at "
                                     "(%.1f, %.1f), the %s prints within (%.1f, %.1f) to (%.1f, %.1f), %.1f mm high",
                                     names.value(i).toLocal8Bit().constData(), double(hi.x() - lo.x()),
                                     double(hi.y() - lo.y()), double(hi.z()), double(lo.x()), double(lo.y()),
                                     printerModel.toLocal8Bit().constData(), room.margin, room.margin,
                                     room.width - room.margin, room.depth - room.margin,
                                     room.height - room.topMargin);
            return false;
        }
        ++i;
    }
    return true;
}

} // namespace

// An allocation that fails anywhere ends the run with a line, not an abort.
int main(int argc, char** argv)
try {
    noteInheritedDescriptors();
    keepStandardStreamsOpen();
    // A reader of the output that went away (`| head`) fails the write that
    // follows, which the run reports or, for a timing line, drops.
    std::signal(SIGPIPE, SIG_IGN);
    const MainDone mainDone;
    SignalStop signalStop;
    removeTemporariesOnFatalSignals();
    std::atexit(whenTheRuntimeEnds);
    // A data folder of its own: no thumbnail, no stored e-mail settings, nothing of the user's.
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "slice_bench: cannot create a temporary folder\n");
        return 1;
    }
    const QByteArray homePath = QFile::encodeName(home.path());
    if (size_t(homePath.size()) < sizeof(g_home))
        std::memcpy(g_home, homePath.constData(), size_t(homePath.size()) + 1);
    setenv("HOME", homePath.constData(), 1);
    setenv("XDG_DATA_HOME", (homePath + "/share").constData(), 1);
    setenv("XDG_CONFIG_HOME", (homePath + "/config").constData(), 1);

    QCoreApplication app(argc, argv);
    engine::useCNumericLocale();

    QStringList args = app.arguments().mid(1);
    QString profilePath;
    int exitCode = 0;
    if (!takeOptions(args, profilePath, exitCode))
        return exitCode;
    if (args.size() < 4)
        return usage();
    const QString printerModel = args.at(0);
    const QString material = args.at(1);
    const QString output = args.at(2);
    const QStringList modelFiles = args.mid(3);
    if (std::none_of(std::begin(kModels), std::end(kModels), [&](const char* m) { return printerModel == m; })
        || std::none_of(std::begin(kMaterials), std::end(kMaterials), [&](const char* m) { return material == m; }))
        return usage();
    PrinterModelFiles files = PrinterModelFiles::shipped(printerModel);
    const QString materialFile = files.filePath("profile_setting_value_" + material + ".ini");
    if (profilePath.isEmpty())
        files.profileFile = materialFile;
    // Every file the run reads; the material's shipped profile even when
    // another is given, as later runs read it.
    QStringList inputs = modelFiles;
    if (!profilePath.isEmpty())
        inputs << profilePath;
    inputs << files.filePath(QStringLiteral("machine_setting_value.ini"))
           << files.filePath(QStringLiteral("profile_start_end_code.ini")) << materialFile
           << PathFinder::PathInApplicationOwnDirectory(QStringLiteral("Config.xml"));
    // The output's place is held from here on: what is checked now is where
    // the job goes, whatever becomes of the path meanwhile.
    const NamedDescriptor named = descriptorNamed(output);
    const int stream = named.fd;
    FilePlace place = stream >= 0 ? FilePlace::descriptor(stream, output) : FilePlace(output);
    // The job alone goes to standard output: the timing lines and what the
    // libraries print go to standard error instead.
    if (stream == STDOUT_FILENO) {
        std::fflush(stdout);
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
    }
    QString placeError;
    OutputCheck check;
    if (!named.refusal.empty())
        check.refusal = named.refusal;
    else if (stream < 0 && !place.open(&placeError))
        check.refusal = placeError.toStdString();
    else
        check = checkOutput(place, stream, inputs);
    if (!check.input.isEmpty()) {
        std::fprintf(stderr, "slice_bench: the output %s is the input %s: refused, nothing was written\n",
                     output.toLocal8Bit().constData(), check.input.toLocal8Bit().constData());
        return 1;
    }
    if (!check.refusal.empty()) {
        std::fprintf(stderr, "slice_bench: cannot write the output %s: %s; refused, nothing was written\n",
                     output.toLocal8Bit().constData(), check.refusal.c_str());
        return 1;
    }
    startThreads(omp_get_max_threads());
    auto stoppedBySignal = [&signalStop] { return signalStop.signal() != 0; };

    QElapsedTimer total;
    total.start();
    QElapsedTimer step;

    // Load.
    step.start();
    zoltDataStorage plate;
    QStringList modelNames; // the file of each model on the plate
    for (const QString& file : modelFiles) {
        if (stoppedBySignal())
            return 128 + signalStop.signal();
        std::vector<zoltVolume> loaded;
        ModelIO reader;
        if (!reader.loadModel(QFile::encodeName(file).constData(), loaded)) {
            if (reader.failedForMemory())
                throw std::bad_alloc();
            std::fprintf(stderr, "slice_bench: cannot load %s: %s\n", file.toLocal8Bit().constData(),
                         reader.failureReason().c_str());
            return 1;
        }
        for (zoltVolume& model : loaded) {
            plate.volumes.push_back(std::move(model));
            plate.volumes.back().init();
            modelNames << file;
        }
    }
    const double loadSeconds = step.nsecsElapsed() * 1e-9;
    size_t faces = 0;
    for (const zoltVolume& model : plate.volumes)
        faces += model.faces.size();

    // Printer model switch: machine files and the slicing profile of the material.
    step.restart();
    MachineProfile machine;
    SliceProfile profile;
    QString failedFile;
    if (!loadPrinterModelFiles(files, &machine, &profile, &failedFile)) {
        std::fprintf(stderr, "slice_bench: cannot load the %s profiles: %s\n", printerModel.toLocal8Bit().constData(),
                     failedFile.toLocal8Bit().constData());
        return 1;
    }
    QString refused;
    if (!profilePath.isEmpty() && !loadUserSliceProfile(profilePath, &profile, &refused)) {
        std::fprintf(stderr, "slice_bench: cannot use the profile file %s: %s\n",
                     profilePath.toLocal8Bit().constData(), refused.toLocal8Bit().constData());
        return 1;
    }
    if (stoppedBySignal())
        return 128 + signalStop.signal();
    placeOnBed(plate, machine);
    const double profileSeconds = step.nsecsElapsed() * 1e-9;

    ConfigSettings settings;
    ZOLTfffProcessor processor;
    HeadlessWindow window(printerModel, profile.platform_adhesion.value, signalStop.stop());
    processor.storage = &plate;
    processor.window = &window;
    signalStop.watchProcessor(&processor);
    struct Unwatch {
        SignalStop& signalStop;
        ~Unwatch() { signalStop.watchProcessor(nullptr); }
    } unwatch {signalStop};

    SlicingJob job;
    job.profile = &profile;
    job.machine = &machine;
    job.settings = &settings;
    job.processor = &processor;
    job.plate = &plate;
    job.printerModel = printerModel;
    job.currentFilePath = modelFiles.first();
    job.bodyPath = home.filePath(QStringLiteral("job.tempGcod2"));
    job.finalPath = output;
    job.finalPlace = place;
    job.stop = &signalStop.stop();

    SlicingTimes times;
    step.restart();
    convertSlicingSettings(job);
    times.convert = step.nsecsElapsed() * 1e-9;
    QString outside;
    if (!insidePrintableArea(plate, modelNames, settings, machine, printerModel, &outside)) {
        std::fprintf(stderr, "slice_bench: %s\n", outside.toLocal8Bit().constData());
        return 1;
    }
    QString error;
    const SlicingResult result = runConvertedSlicing(job, &times, &error);
    if (result == SlicingResult::Done)
        g_jobInPlace.store(true, std::memory_order_release);
    if (stoppedBySignal()) {
        // The job went in place before the stop was seen: the run is done.
        if (result == SlicingResult::Done) {
            std::fprintf(stderr, "slice_bench: the new job was in place when %s came; it stays\n",
                         strsignal(signalStop.signal()));
            return 0;
        }
        std::fprintf(stderr, "slice_bench: stopped by %s; the output stays as it was\n", strsignal(signalStop.signal()));
        return 128 + signalStop.signal();
    }
    if (result == SlicingResult::OutOfMemory)
        throw std::bad_alloc();
    if (result != SlicingResult::Done) {
        std::fprintf(stderr, "slice_bench: slicing did not finish: %s\n",
                     result == SlicingResult::Failed ? error.toLocal8Bit().constData() : "stopped by the pipeline");
        return 1;
    }

    std::printf("model files        : %d (%zu triangles)\n", static_cast<int>(modelFiles.size()), faces);
    std::printf("load               : %.3f s\n", loadSeconds);
    std::printf("profiles           : %.3f s\n", profileSeconds);
    std::printf("convert            : %.3f s\n", times.convert);
    std::printf("process stages     : %.3f s\n", times.process);
    std::printf("write body         : %.3f s\n", times.write);
    std::printf("assemble           : %.3f s\n", times.assemble);
    std::printf("total              : %.3f s\n", total.nsecsElapsed() * 1e-9);
    std::printf("layers             : %d (%d in the layer view)\n", processor.layerCount, window.layers);
    // Patterns 4 and 5 cut each model's voxel lattice; a model too large for one
    // falls back to line infill.
    const int pattern = profile.infill_pattern.value;
    if (pattern == 4 || pattern == 5) {
        const auto lattices = std::count_if(processor.voxelInfills.begin(), processor.voxelInfills.end(),
                                            [](const InfillVoxel& voxel) { return voxel.hasLattice(); });
        std::printf("infill pattern     : %d, voxel infill in %d of %d models\n", pattern, int(lattices),
                    int(plate.volumes.size()));
    } else {
        std::printf("infill pattern     : %d\n", pattern);
    }
    std::printf("peak memory        : %.1f MB\n", peakRssKiB() / 1024.0);
    // The run's memory goes back with the process at once: freed record by
    // record it took a tenth as long again as a small plate's slice. Only the
    // data folder is left to remove.
    home.remove();
    std::fflush(nullptr);
    _exit(0);
} catch (const std::bad_alloc&) {
    std::fprintf(stderr, "slice_bench: not enough memory\n");
    return 1;
} catch (const std::length_error&) {
    // A size past what can be allocated at all.
    std::fprintf(stderr, "slice_bench: not enough memory\n");
    return 1;
} catch (const std::system_error& e) {
    // The signal watcher's thread did not start.
    std::fprintf(stderr, "slice_bench: %s\n",
                 e.code() == std::errc::resource_unavailable_try_again || e.code() == std::errc::not_enough_memory
                     ? "not enough memory"
                     : e.what());
    return 1;
} catch (const std::exception& e) {
    // Caught, so the run's folder goes as on any other failure.
    std::fprintf(stderr, "slice_bench: %s\n", e.what());
    return 1;
}
