#pragma once
// The plate's thumbnail drawn and written on the picture thread: the
// window's thread stays free for the progress dialog and its Cancel, and the
// slicing job waits at the gate only when it writes the header.
#include "viewer/PlatePicture.h"

#include <QString>
#include <atomic>
#include <functional>
#include <future>

class ThumbnailGate;
namespace engine {
class TeamThread;
}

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
    // then) and waits for its end. True when the picture was written.
    bool finish();

    // The thread every picture is drawn on, started at the first call: the
    // window starts it early, while memory is plentiful (the drawing runs
    // parallel work).
    static engine::TeamThread& thread();

private:
    std::atomic<bool> m_stop {false};
    std::atomic<bool> m_written {false};
    std::future<void> m_ended;
};
