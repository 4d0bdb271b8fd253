#pragma once
// A slicing job run on the slicing thread while the window's thread stays
// free for drawing and input. What the processor asks of the window reaches it as
// calls queued to the window's thread; the values it reads are taken before
// the job starts.
#include "job/SlicingRun.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <future>
#include <memory>

class ProcessorWindow;
namespace engine {
class TeamThread;
}

class SlicingWorker : public QObject {
    Q_OBJECT
public:
    // `window` and this object belong to the calling thread, which must run
    // its event loop until ended() (the layer view's paths and warnings
    // arrive there). The job's processor talks to the worker's own window
    // while the job runs.
    SlicingWorker(const SlicingJob& job, ProcessorWindow& window);
    // Waits for the job to end on the slicing thread: call once ended().
    ~SlicingWorker() override;

    void start();
    // The job has returned on the slicing thread, or thrown there: finished()
    // may never come when sending it failed, this always does.
    bool ended() const;
    // Once ended(): the job's result and error. A job that threw, before or
    // while it sent finished(), ran out of memory or failed with the reason.
    SlicingResult result(QString* error);
    // The thread every job runs on, started at the first call: the window
    // starts it early, while memory is plentiful.
    static engine::TeamThread& thread();
    bool running() const { return m_running.load(); }

signals:
    // A stage began, with its label and the value its progress runs to.
    void stageBegun(const QString& label, int maximum);
    void progressed(int value);
    void finished(SlicingResult result, const QString& error);

public slots:
    // Safe from any thread: the stages and the wait for the picture stop soon after.
    void cancel();

private:
    class Progress;
    class QueuedWindow;

    void run();

    SlicingJob m_job;
    ProcessorWindow& m_window;
    std::unique_ptr<Progress> m_progress;
    std::unique_ptr<QueuedWindow> m_queued;
    std::atomic<bool> m_cancelled {false};
    std::atomic<bool> m_running {false};
    std::future<void> m_ended; // valid once the job is queued
    // Set on the slicing thread before the job returns.
    SlicingResult m_result = SlicingResult::Failed;
    QString m_error;
};

Q_DECLARE_METATYPE(SlicingResult)
