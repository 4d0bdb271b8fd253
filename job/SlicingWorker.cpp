#include "job/SlicingWorker.h"

#include "engine/GCodeExport.h"
#include "engine/TeamThread.h"
#include "job/ThumbnailGate.h"
#include "slicer/ProcessorWindow.h"
#include "slicer/ProgressSink.h"
#include "slicer/ZOLTfffProcessor.h"

#include <QElapsedTimer>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>

namespace {
// Progress values closer together than this are not worth a queued event.
constexpr int kProgressGapMs = 10;
// Layers written but not yet in the view.
constexpr int kLayersAhead = 8;
// How often a writer held back looks at Cancel, and how long a view that
// takes no layer at all may hold it.
constexpr int kCancelLookMs = 20;
constexpr int kLayerDeadlineMs = 30000;
} // namespace

// The stages' progress as signals; Cancel comes back as a flag.
class SlicingWorker::Progress : public ProgressSink {
public:
    explicit Progress(SlicingWorker& worker) : m_worker(worker) {}

    void begin(const QString& label, int maximum) override
    {
        m_last = -1;
        m_maximum = maximum;
        m_clock.invalidate();
        emit m_worker.stageBegun(label, maximum);
    }
    void setValue(int value) override
    {
        // A stage's last value always goes through, so its bar ends full.
        if (value == m_last || (value < m_maximum && m_clock.isValid() && m_clock.elapsed() < kProgressGapMs))
            return;
        m_last = value;
        m_clock.start();
        emit m_worker.progressed(value);
    }
    bool wasCanceled() const override { return m_worker.m_cancelled.load(); }
    void end() override {}

private:
    SlicingWorker& m_worker;
    QElapsedTimer m_clock;
    int m_last = -1;
    int m_maximum = 0;
};

// The window as the processor sees it from the worker thread.
class SlicingWorker::QueuedWindow : public ProcessorWindow {
public:
    QueuedWindow(SlicingWorker& worker, ProcessorWindow& window)
        : m_worker(worker)
        , m_window(window)
        , m_printerModel(window.printerModelCode())
        , m_adhesion(window.platformAdhesion())
    {
    }

    ProgressSink* progressSink() override { return m_worker.m_progress.get(); }
    void showWarning(const QString& text) override
    {
        blocking([this, text] { m_window.showWarning(text); });
    }
    // The layer's paths go over whole; the caller empties the exporter's store.
    // The writer keeps at most a few layers ahead of the view, so a Cancel
    // pressed while the view shows layer n stops the job near layer n.
    void updateLayerPaths(engine::GCodeExport& gcode) override
    {
        {
            std::unique_lock<std::mutex> lock(m_layersLock);
            QElapsedTimer waited;
            waited.start();
            while (m_layersAhead >= kLayersAhead && !m_worker.m_cancelled.load()
                   && waited.elapsed() < kLayerDeadlineMs)
                m_layerTaken.wait_for(lock, std::chrono::milliseconds(kCancelLookMs));
            ++m_layersAhead;
        }
        auto paths = std::make_shared<engine::LayerPathG>(std::move(gcode.layerPaths));
        gcode.layerPaths.clear();
        queued([this, paths] {
            m_exporter.layerPaths = std::move(*paths);
            m_window.updateLayerPaths(m_exporter);
            m_exporter.layerPaths.clear();
            // A Cancel pressed on the window's dialog stops the writer before
            // the layer this frees, not a look of the cancel watch later.
            if (ProgressSink* shown = m_window.progressSink(); shown && shown->wasCanceled())
                m_worker.cancel();
            {
                const std::lock_guard<std::mutex> lock(m_layersLock);
                --m_layersAhead;
            }
            m_layerTaken.notify_one();
        });
    }
    void clearLayerPaths() override
    {
        queued([this] { m_window.clearLayerPaths(); });
    }
    QString printerModelCode() const override { return m_printerModel; }
    int platformAdhesion() const override { return m_adhesion; }
    void setGcodeModel(const QString& model) override
    {
        blocking([this, model] { m_window.setGcodeModel(model); });
    }
    void setGcodeMaterial(int material) override
    {
        blocking([this, material] { m_window.setGcodeMaterial(material); });
    }
    void setGcodePrintTime(double seconds) override
    {
        blocking([this, seconds] { m_window.setGcodePrintTime(seconds); });
    }
    void setGcodeFilament(double millimetres) override
    {
        blocking([this, millimetres] { m_window.setGcodeFilament(millimetres); });
    }
    void setGcodeMass(double grams) override
    {
        blocking([this, grams] { m_window.setGcodeMass(grams); });
    }
    void setPrintString() override
    {
        blocking([this] { m_window.setPrintString(); });
    }
    // Straight through, on this thread: the step waits there, not the window.
    void stepReached(int step, const std::function<bool()>& stopped) override { m_window.stepReached(step, stopped); }

private:
    template <class Call>
    void queued(Call call)
    {
        QMetaObject::invokeMethod(&m_worker, std::move(call), Qt::QueuedConnection);
    }
    template <class Call>
    void blocking(Call call)
    {
        QMetaObject::invokeMethod(&m_worker, std::move(call), Qt::BlockingQueuedConnection);
    }

    SlicingWorker& m_worker;
    ProcessorWindow& m_window;
    const QString m_printerModel;
    const int m_adhesion;
    engine::GCodeExport m_exporter; // used on the window's thread only
    std::mutex m_layersLock;
    std::condition_variable m_layerTaken;
    int m_layersAhead = 0;
};

SlicingWorker::SlicingWorker(const SlicingJob& job, ProcessorWindow& window)
    : m_job(job)
    , m_window(window)
    , m_progress(std::make_unique<Progress>(*this))
    , m_queued(std::make_unique<QueuedWindow>(*this, window))
{
    // The job's own look at Cancel before its stages: a Cancel pressed during
    // the caller's steps ends it there.
    m_job.stop = &m_cancelled;
    qRegisterMetaType<SlicingResult>();
}

SlicingWorker::~SlicingWorker()
{
    cancel();
    // What the job threw was told through result(), or is of no one's concern now.
    if (m_ended.valid())
        m_ended.wait();
}

bool SlicingWorker::ended() const
{
    return m_ended.valid() && m_ended.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

SlicingResult SlicingWorker::result(QString* error)
{
    try {
        m_ended.get();
    } catch (const std::bad_alloc&) {
        m_result = SlicingResult::OutOfMemory;
        m_error = QStringLiteral("not enough memory");
    } catch (const std::exception& failure) {
        m_result = SlicingResult::Failed;
        m_error = QString::fromLocal8Bit(failure.what());
    } catch (...) {
        m_result = SlicingResult::Failed;
        m_error = QStringLiteral("the slicing thread failed");
    }
    if (error)
        *error = m_error;
    return m_result;
}

engine::TeamThread& SlicingWorker::thread()
{
    static engine::TeamThread slicing;
    return slicing;
}

void SlicingWorker::start()
{
    m_running = true;
    try {
        m_ended = thread().post([this] { run(); });
    } catch (...) {
        m_running = false;
        throw;
    }
}

void SlicingWorker::cancel()
{
    m_cancelled = true;
    // Straight into the stage's work, which looks at it between parts.
    if (m_job.processor)
        m_job.processor->requestStop();
    if (m_job.thumbnail)
        m_job.thumbnail->cancel();
}

void SlicingWorker::run()
{
    // The processor's own window and running() come back however the job ends.
    struct Restore {
        SlicingWorker& worker;
        ProcessorWindow* own;
        ~Restore()
        {
            if (worker.m_job.processor)
                worker.m_job.processor->window = own;
            worker.m_running = false;
        }
    } restore {*this, m_job.processor ? m_job.processor->window : nullptr};
    if (m_job.processor)
        m_job.processor->window = m_queued.get();
    m_result = runConvertedSlicing(m_job, nullptr, &m_error);
    m_running = false;
    // Queued to the caller's thread: the event allocated here may fail, and
    // the caller then learns of the end from ended().
    emit finished(m_result, m_error);
}
