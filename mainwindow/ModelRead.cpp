#include "mainwindow/ModelRead.h"

#include "engine/TeamThread.h"
#include "mainwindow/StageHold.h"
#include "model/ModelIO.h"
#include "model/RefusalWords.h"
#include "model/VolumeDisplay.h"

#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>

// Named, not anonymous: the shared state below points at a slot.
namespace modelreading {

// The threads reads run on, each with its parallel team. A read is never
// waited for once abandoned (one parser call may take minutes), so a read
// finds the threads it needs free: one while reads end as they are
// cancelled, another while an abandoned one still works. Past a few, a read
// queues behind one of them rather than start yet another team.
class ReadingThreads {
public:
    struct Slot {
        engine::TeamThread thread;
        int reads = 0; // queued or running; guarded by m_lock
    };

    void prepare()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (m_slots.empty())
            m_slots.push_back(std::make_unique<Slot>());
    }

    // Returns the thread the work went to; it stays for the program's life.
    Slot* post(std::function<void()> work)
    {
        Slot* slot = nullptr;
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            for (const std::unique_ptr<Slot>& s : m_slots)
                if (s->reads == 0) {
                    slot = s.get();
                    break;
                }
            if (!slot && m_slots.size() < kMostThreads) {
                m_slots.push_back(std::make_unique<Slot>());
                slot = m_slots.back().get();
            }
            if (!slot)
                slot = m_slots[m_next++ % m_slots.size()].get();
            ++slot->reads;
        }
        postCounted(slot, std::move(work));
        return slot;
    }

    // Queued on the thread an earlier post() chose, counted as reading too.
    void postOn(Slot* slot, std::function<void()> work)
    {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            ++slot->reads;
        }
        postCounted(slot, std::move(work));
    }

    int reading()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        int count = 0;
        for (const std::unique_ptr<Slot>& s : m_slots)
            count += s->reads;
        return count;
    }

private:
    static constexpr size_t kMostThreads = 4;

    // `slot` has counted the work already.
    void postCounted(Slot* slot, std::function<void()> work)
    {
        auto done = [this, slot] {
            const std::lock_guard<std::mutex> hold(m_lock);
            --slot->reads;
        };
        try {
            slot->thread.post([work = std::move(work), done] {
                // Counted off however the work ends.
                struct Off {
                    std::function<void()> done;
                    ~Off() { done(); }
                } off {done};
                work();
            });
        } catch (...) {
            done();
            throw;
        }
    }

    std::mutex m_lock;
    std::vector<std::unique_ptr<Slot>> m_slots; // guarded by m_lock
    size_t m_next = 0;                         // guarded by m_lock
};

ReadingThreads& readingThreads()
{
    // Never destroyed: leaving the program must not wait for an abandoned read.
    static ReadingThreads* const threads = new ReadingThreads;
    return *threads;
}

} // namespace modelreading

using modelreading::readingThreads;

// What the reading thread and the window share. The window lets go of it
// when it walks away; the reading thread when the read ends.
struct ModelRead::Shared {
    std::mutex lock;
    ModelRead* owner = nullptr;         // guarded; null once abandoned
    ModelIO* reader = nullptr;          // guarded; while the reader works
    Outcome outcome = Outcome::Running; // guarded
    std::vector<zoltVolume> models;     // guarded; handed over at the end
    std::string reason;                 // guarded
    // The reading thread, where what the read built is let go. Set by
    // start(); read by abandon(), on the same thread.
    modelreading::ReadingThreads::Slot* thread = nullptr;

    // Runs `call` on the owner's thread, unless the owner has walked away by then.
    template <class Call>
    void tell(Call call)
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (!owner)
            return;
        ModelRead* target = owner;
        QMetaObject::invokeMethod(
            owner,
            [target, call] {
                if (!target->m_abandoned)
                    call(*target);
            },
            Qt::QueuedConnection);
    }
};

ModelRead::ModelRead(QByteArray path, QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
    , m_path(std::move(path))
{
}

ModelRead::~ModelRead()
{
    abandon();
}

void ModelRead::prepareThreads()
{
    readingThreads().prepare();
}

int ModelRead::reading()
{
    return readingThreads().reading();
}

void ModelRead::start()
{
    {
        const std::lock_guard<std::mutex> hold(m_shared->lock);
        m_shared->owner = this;
    }
    try {
        m_shared->thread = readingThreads().post([shared = m_shared, path = m_path] { run(shared, path); });
    } catch (const std::exception&) {
        // No thread to read on: memory or the system's threads have run out.
        {
            const std::lock_guard<std::mutex> hold(m_shared->lock);
            m_shared->outcome = Outcome::OutOfMemory;
        }
        QMetaObject::invokeMethod(this, &ModelRead::ended, Qt::QueuedConnection);
    }
}

void ModelRead::abandon()
{
    if (m_abandoned)
        return;
    m_abandoned = true;
    bool handedOver = false;
    {
        const std::lock_guard<std::mutex> hold(m_shared->lock);
        m_shared->owner = nullptr;
        if (m_shared->reader)
            m_shared->reader->LoadCancel();
        handedOver = !m_shared->models.empty();
    }
    if (!handedOver)
        return;
    // The read ended and handed its models over: they go on the reading
    // thread all the same, not on this one, where letting go of a big
    // model's tables would hold the window.
    std::shared_ptr<Shared> shared = m_shared;
    const auto letGo = [shared] {
        std::vector<zoltVolume> dropped;
        const std::lock_guard<std::mutex> hold(shared->lock);
        dropped.swap(shared->models);
    };
    try {
        readingThreads().postOn(m_shared->thread, letGo);
    } catch (const std::exception&) {
        // No room even to queue it: they go here rather than stay.
        letGo();
    }
}

ModelRead::Outcome ModelRead::outcome() const
{
    if (m_abandoned)
        return Outcome::Abandoned;
    const std::lock_guard<std::mutex> hold(m_shared->lock);
    return m_shared->outcome;
}

std::vector<zoltVolume> ModelRead::takeModels()
{
    std::vector<zoltVolume> models;
    // An abandoned read's models are on their way out on the reading thread.
    if (m_abandoned)
        return models;
    {
        const std::lock_guard<std::mutex> hold(m_shared->lock);
        models.swap(m_shared->models);
    }
    // The view's instances hold objects of this thread: made here.
    for (zoltVolume& model : models)
        model.vbo.replace(VolumeDisplay::make());
    return models;
}

std::string ModelRead::failureReason() const
{
    const std::lock_guard<std::mutex> hold(m_shared->lock);
    return m_shared->reason;
}

void ModelRead::run(const std::shared_ptr<Shared>& shared, const QByteArray& path)
{
    // Declared first, so what an abandoned read built goes last, here.
    std::vector<zoltVolume> models;
    Outcome outcome = Outcome::Failed;
    std::string reason;
    try {
        ModelIO reader;
        Shared& s = *shared;
        QObject::connect(
            &reader, &ModelIO::fileMaxSize, &reader,
            [&s](int maximum) { s.tell([maximum](ModelRead& read) { emit read.maximumChanged(maximum); }); },
            Qt::DirectConnection);
        QObject::connect(
            &reader, &ModelIO::fileCurrentLocate, &reader,
            [&s](int value) {
                s.tell([value](ModelRead& read) { emit read.progressed(value); });
                stagehold::reach(StageHold::Stage::Read, value, [&s] {
                    const std::lock_guard<std::mutex> hold(s.lock);
                    return s.owner == nullptr;
                });
            },
            Qt::DirectConnection);
        QObject::connect(
            &reader, &ModelIO::fileLoadingState, &reader,
            [&s](const QString& label) { s.tell([label](ModelRead& read) { emit read.labelChanged(label); }); },
            Qt::DirectConnection);
        {
            const std::lock_guard<std::mutex> hold(s.lock);
            if (!s.owner)
                return;
            s.reader = &reader;
        }
        bool read = false;
        try {
            read = reader.loadModel(path.constData(), models);
        } catch (...) {
            const std::lock_guard<std::mutex> hold(s.lock);
            s.reader = nullptr;
            throw;
        }
        {
            const std::lock_guard<std::mutex> hold(s.lock);
            s.reader = nullptr;
        }
        if (read) {
            // The view's instances made here hold objects of this thread:
            // they go here, and the window makes its own.
            for (zoltVolume& model : models)
                model.vbo.replace(VolumeDisplay::makePlain());
            outcome = Outcome::Read;
        } else {
            outcome = reader.failedForMemory() ? Outcome::OutOfMemory : Outcome::Failed;
            reason = reader.failureReason();
        }
    } catch (const std::bad_alloc&) {
        std::vector<zoltVolume>().swap(models);
        outcome = Outcome::OutOfMemory;
    } catch (const std::exception& e) {
        std::vector<zoltVolume>().swap(models);
        outcome = Outcome::Failed;
        reason = modelwords::readerSaid(QT_TRANSLATE_NOOP("ModelReader", "the file could not be read (libstdc++: %1)"),
                                        {QString::fromLocal8Bit(e.what())});
    }
    if (outcome != Outcome::Read)
        std::vector<zoltVolume>().swap(models);

    const std::lock_guard<std::mutex> hold(shared->lock);
    if (!shared->owner)
        return;
    shared->models.swap(models);
    shared->outcome = outcome;
    try {
        shared->reason = reason;
    } catch (const std::bad_alloc&) {
        shared->reason.clear();
    }
    ModelRead* target = shared->owner;
    QMetaObject::invokeMethod(
        target,
        [target] {
            if (!target->m_abandoned)
                emit target->ended();
        },
        Qt::QueuedConnection);
}
