#include "viewer/PictureThread.h"

#include "job/ThumbnailGate.h"

PictureThread::PictureThread(PlatePicture picture, const QString& path, ThumbnailGate& gate, Hold hold)
{
    m_thread = std::thread([this, picture = std::move(picture), path, &gate, hold = std::move(hold)] {
        if (hold)
            hold(m_stop);
        if (!m_stop.load())
            m_written = picture.save(path, &m_stop);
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
    if (m_thread.joinable())
        m_thread.join();
    return m_written.load();
}
