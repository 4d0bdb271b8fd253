/*
 * Posts one picture job to a shared thread and lets its owner stop and await it.
 */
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
    m_ended = thread().post([this, picture = std::move(picture), path, &gate, hold = std::move(hold)] {
        if (hold)
            hold(m_stop);
        try {
            if (!m_stop.load())
                m_written = picture.save(path, &m_stop);
        } catch (const std::bad_alloc&) {
            // No picture then: the job's header goes without one, as when it cannot be written.
            std::fputs("thumbnail: not enough memory\n", stderr);
        }
        // Reached after a stop and after running out of memory too, so the slicing job does not
        // wait for a picture that never comes.
        gate.ready();
    });
}

PictureThread::~PictureThread()
{
    finish();
}

bool PictureThread::finish()
{
    m_stop = true;
    // get() leaves the future invalid, so the destructor may call finish() again.
    if (m_ended.valid())
        m_ended.get();
    return m_written.load();
}
