#pragma once
// The plate's thumbnail drawn and written on a thread of its own: the
// window's thread stays free for the progress dialog and its Cancel, and the
// slicing job waits at the gate only when it writes the header.
#include "viewer/PlatePicture.h"

#include <QString>
#include <atomic>
#include <functional>
#include <thread>

class ThumbnailGate;

class PictureThread {
public:
    // Runs on the thread before it draws, given the thread's stop flag, and
    // returns once it lets the drawing go or sees the stop: tests hold the
    // drawing there.
    using Hold = std::function<void(const std::atomic<bool>& stop)>;

    // Starts drawing at once. The gate opens once the picture is written, or
    // has failed or been stopped; `gate` must outlive this object.
    PictureThread(PlatePicture picture, const QString& path, ThumbnailGate& gate, Hold hold = {});
    ~PictureThread();
    PictureThread(const PictureThread&) = delete;
    PictureThread& operator=(const PictureThread&) = delete;

    // Stops a drawing still under way at its next look (nothing is written
    // then) and joins. True when the picture was written.
    bool finish();

private:
    std::atomic<bool> m_stop {false};
    std::atomic<bool> m_written {false};
    std::thread m_thread;
};
