#include "viewer/PictureThread.h"

#include "engine/TeamThread.h"
#include "job/ThumbnailGate.h"

#include <cstdio>
#include <new>

engine::TeamThread& PictureThread::thread()
{
    static engine::TeamThread pictures;
    return pictures;
}

PictureThread::PictureThread(PlatePicture picture, const QString& path, ThumbnailGate& gate, Hold hold)
{
    thread().post([this, picture = std::move(picture), path, &gate, hold = std::move(hold)] {
        if (hold)
            hold(m_stop);
        try {
            if (!m_stop.load())
                m_written = picture.save(path, &m_stop);
        } catch (const std::bad_alloc&) {
            // No picture then: the job's header goes without one, as when it cannot be written.
            std::fputs("thumbnail: not enough memory\n", stderr);
        }
        gate.ready();
        // Told under the lock: once it is free, the waiting owner may end this object.
        const std::lock_guard<std::mutex> lock(m_endLock);
        m_ended = true;
        m_endSignal.notify_one();
    });
}

PictureThread::~PictureThread()
{
    finish();
}

bool PictureThread::finish()
{
    m_stop = true;
    std::unique_lock<std::mutex> lock(m_endLock);
    m_endSignal.wait(lock, [this] { return m_ended; });
    return m_written.load();
}
