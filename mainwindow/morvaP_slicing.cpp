// Slicing from the window, the print summary and saving G-code.
#include "mainwindow/morvaP.h"
#include "mainwindow/morvaP_messages.h"

#include "dialogs/MessagePresenter.h"
#include "engine/GCodeExport.h"
#include "engine/StopLook.h"
#include "job/FileCopy.h"
#include "job/GCodeFile.h"
#include "job/SlicingRun.h"
#include "job/SlicingWorker.h"
#include "job/ThumbnailGate.h"
#include "mainwindow/InputBlocker.h"
#include "mainwindow/ProgressDialog.h"
#include "mainwindow/StageHold.h"
#include "printers/printControl.h"
#include "profiles/PathFinder.h"
#include "slicer/GCodeReader.h"
#include "slicer/SupportStorage.h"
#include "slicer/ProcessorWindow.h"
#include "slicer/zoltDataStorage.h"
#include "viewer/PictureThread.h"
#include "viewer/Viewer.h"
#include "viewer/VboVolume.h"

#include <malloc.h>

#include <QFile>
#include <QFileDialog>
#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTimer>
#include <QFileInfo>
#include <QProgressDialog>
#include <QOpenGLWidget>
#include <QCoreApplication>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

namespace {
using namespace morvaP_messages;
const char* const kMsgSaved = QT_TRANSLATE_NOOP("morvaP", "MainMsgA");

// The saving dialog as the copy sees it. Closing the program stops the copy
// as Cancel does: the user's file is left as it was, never half-written.
class DialogProgress : public ProgressSink {
public:
    DialogProgress(PacedProgressDialog* dialog, std::function<bool()> ending)
        : m_dialog(dialog), m_ending(std::move(ending))
    {
    }
    void begin(const QString&, int) override {}
    void setValue(int value) override
    {
        m_dialog->step(value);
        stagehold::reach(StageHold::Stage::Save, value, [this] { return wasCanceled(); });
    }
    bool wasCanceled() const override { return m_dialog->wasCanceled() || m_ending(); }
    void end() override {}

private:
    PacedProgressDialog* m_dialog;
    const std::function<bool()> m_ending;
};
// What the G-code reader hands over, held aside until the whole file has
// been read: a file that turns out to be no job must cost nothing.
class GcodeStaging : public ProcessorWindow {
public:
    explicit GcodeStaging(Viewer* view) { view->bindPaths(paths); }

    ProgressSink* progressSink() override { return nullptr; }
    void showWarning(const QString&) override {}
    void updateLayerPaths(engine::GCodeExport& gcode) override { paths.update(gcode); }
    void clearLayerPaths() override { paths.clear(); }
    QString printerModelCode() const override { return QString(); }
    int platformAdhesion() const override { return 0; }
    void setGcodeModel(const QString& value) override { model = value; }
    void setGcodeMaterial(int value) override { material = value; }
    void setGcodePrintTime(double value) override { seconds = value; }
    void setGcodeFilament(double value) override { millimetres = value; }
    void setGcodeMass(double value) override { grams = value; }
    void setPrintString() override {}

    VboPath paths;
    QString model;
    int material = 9;
    double seconds = 0.0;
    double millimetres = 0.0;
    double grams = 0.0;
};

// Often enough that Cancel is seen well within 100 ms.
constexpr int kCancelLookMs = 20;
// The slicing dialog, and the Cancel it offers, are up well within half a
// second of the click, on a busy machine too.
constexpr int kSliceDialogAfterMs = 250;

// Every model's identity, size and display transform, whatever its change flags.
std::vector<double> placementStamp(const zoltDataStorage& plate)
{
    std::vector<double> stamp;
    for (const zoltVolume& model : plate.volumes) {
        const VboVolume& display = *model.vbo;
        const qglviewer::Vec at = display.getFrame().position();
        const qglviewer::Quaternion turn = display.getFrame().orientation();
        const QVector3D scale = display.scaleFactors();
        const QVector3D committed = display.committedScaleFactors();
        stamp.insert(stamp.end(), {double(reinterpret_cast<quintptr>(&model)), double(model.vertices.size()),
                                   double(model.faces.size()), at.x, at.y, at.z, turn[0], turn[1], turn[2], turn[3],
                                   double(scale.x()), double(scale.y()), double(scale.z()), double(committed.x()),
                                   double(committed.y()), double(committed.z())});
    }
    return stamp;
}

// What a run freed goes back to the system (the program keeps it otherwise),
// once the view's next frame is out and whoever waited for it has seen it:
// the user waits for the layers, not for this. A view that shows none gives
// it back a little later.
constexpr int kTrimLateMs = 1000;

void giveBackFreedHeap(QObject* context, QOpenGLWidget* view)
{
    auto link = std::make_shared<QMetaObject::Connection>();
    auto trim = [link] {
        if (!*link)
            return;
        QObject::disconnect(*link);
        *link = QMetaObject::Connection();
        malloc_trim(0);
    };
    *link = QObject::connect(view, &QOpenGLWidget::frameSwapped, context,
                             [context, trim] { QTimer::singleShot(0, context, trim); });
    QTimer::singleShot(kTrimLateMs, context, trim);
}

// Numbers and texts of a key, each closed so no two sequences read alike.
void addNumber(QByteArray& key, double value)
{
    key += QByteArray::number(value, 'g', 17);
    key += ',';
}

void addText(QByteArray& key, const std::string& text)
{
    key += QByteArray::number(qulonglong(text.size()));
    key += ':';
    key.append(text.data(), int(text.size()));
}

// The engine settings the body and the header are made of. The picture's
// text is left out: it is drawn from the plate, which the key holds itself.
void addSettings(QByteArray& key, const ConfigSettings& settings)
{
    for (const SettingIndexEntry& entry : settings.settingIndex) {
        key += entry.key;
        key += '=';
        addNumber(key, *entry.field);
    }
    for (const int32_t weight : settings.seamWeights)
        addNumber(key, weight);
    for (const auto& row : settings.matrix)
        for (const double cell : row)
            addNumber(key, cell);
    for (const int32_t size : {settings.machineWidth, settings.machineDepth, settings.machineHeight,
                               settings.machineCenterIsZero})
        addNumber(key, size);
    for (const std::string* text : {&settings.emailText, &settings.startCode, &settings.endCode,
                                    &settings.preSwitchExtruderCode, &settings.postSwitchExtruderCode})
        addText(key, *text);
}

// The support grid as edited: which crossing of which cell asks for support.
void addSupports(QByteArray& key, const SupportStorage& grid)
{
    for (const double value : {double(grid.generated), double(grid.gridWidth), double(grid.gridHeight),
                               double(grid.gridOffset.X), double(grid.gridOffset.Y), double(grid.enabled.size())})
        addNumber(key, value);
    // FNV-1a over every cell's count and bits: the grid can hold millions of crossings.
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](uint64_t value) {
        hash ^= value;
        hash *= 1099511628211ull;
    };
    for (const std::vector<bool>& cell : grid.enabled) {
        mix(cell.size());
        for (const bool on : cell)
            mix(on ? 1 : 0);
    }
    key += QByteArray::number(qulonglong(hash));
}

// A question with Yes and No over an already composed text.
MessageAnswer askText(QWidget* parent, const QString& text)
{
    MessageRequest request;
    request.text = text;
    request.type = MsgQuestion;
    request.buttons = BtnYes | BtnNo;
    return messagePresenter().present(parent, request);
}
} // namespace

// The window's state for the length of one run on the worker.
class morvaP::SliceRunGuard {
public:
    explicit SliceRunGuard(morvaP& window)
        : m_window(window)
        // Escape pressed before the dialog shows stops this run, as the dialog's would.
        , m_blocker(&window, [&window] {
            if (window.m_sliceWorker)
                window.m_sliceWorker->cancel();
        })
    {
        m_window.m_sliceRunning = true;
        m_window.updateCommandStates();
    }
    ~SliceRunGuard()
    {
        m_window.m_sliceRunning = false;
        m_window.updateCommandStates();
        m_window.keyboardToView();
        if (m_window.m_slicePrintPending && !m_window.m_closeAfterSlice) {
            m_window.m_slicePrintPending = false;
            QMetaObject::invokeMethod(&m_window, &morvaP::SliceForPrint, Qt::QueuedConnection);
        }
    }
    SliceRunGuard(const SliceRunGuard&) = delete;
    SliceRunGuard& operator=(const SliceRunGuard&) = delete;

private:
    morvaP& m_window;
    InputBlocker m_blocker;
};

bool morvaP::Slice()
{
    // One run at a time: the wait for the worker runs the event loop, where a
    // queued call could ask again.
    if (m_sliceRunning || m_closeAfterSlice)
        return false;
    if (m_dataStorage.volumes.empty())
        return false;
    if (!modelsInsideBed()) {
        setNormalViewerMode();
        return false;
    }
    // The window's own share of the run (meshes, picture, layer paths) is slicing too.
    const MemoryTaskScope slicing(MemoryTask::Slicing);

    QFile::remove(m_tempGcodeFile);
    m_slicedFrom.clear();
    // A plate that has not changed since the last run has its meshes and its
    // overlap answer already; `placed` is the plate's stamp once carried.
    const std::vector<double> stamp = plateStamp();
    const bool carry = stamp.empty() || stamp != m_transferredPlate;
    const std::vector<double> placed = carry ? placementStamp(m_dataStorage) : m_transferredPlate;
    const std::clock_t start = std::clock();

    // The picture of the same plate in the same colour is the one on disk,
    // unless something else has written the file since.
    const QString thumbnail = PathFinder::FilePathInApplictionDataLocationDirectory(QStringLiteral("Thumbnail.png"));
    const auto pictureStamp = [&] {
        const QFileInfo file(thumbnail);
        std::vector<double> picture = placed;
        picture.insert(picture.end(), {double(ui.viewer->defaultColor().rgba()), double(file.size()),
                                       double(file.lastModified().toMSecsSinceEpoch())});
        return picture;
    };
    const bool drawThumbnail = placed.empty() || !QFile::exists(thumbnail) || pictureStamp() != m_thumbnailPlate;

    SlicingJob job;
    // The profiles belong to this thread: converted here, with the start/end
    // code, before the worker starts. Record first: taking the profiles
    // writable leaves it stale after the run, whose start/end code blocks
    // write into both.
    job.settings = &m_settings.recordWithStartEndCode();
    job.profile = &m_settings.editSliceProfile();
    job.machine = &m_settings.editMachineProfile();
    job.processor = &m_processor;
    job.plate = &m_dataStorage;
    job.printerModel = m_printerModel;
    job.currentFilePath = m_currentFilePath;
    job.bodyPath = m_tempGcodeBodyFile;
    job.finalPath = m_tempGcodeFile;
    // On the worker, before the stages: on a big plate the overlap test alone
    // would hold the dialog back. The view draws only the display copies, and
    // the input blocker keeps the placement as it is meanwhile.
    job.prepare = [this, carry, placed](const std::function<bool()>& stopped) {
        if (carry) {
            // A stop here leaves the plate uncarried: the next run starts over.
            // The processor's watcher sees these looks as it sees the stages'.
            const engine::Stop watched(nullptr, m_processor.stopWatcher, kPlacingStage);
            const bool carried = update_VBO_to_Volume_All([&] { return watched.requested("carrying") || stopped(); });
            const bool overlap = carried && isVolumeOverlap([&] { return watched.requested("overlap") || stopped(); });
            for (zoltVolume& model : m_dataStorage.volumes)
                model.worldPoints.clear();
            if (stopped())
                return;
            m_VolumeOverlapCheck = overlap;
            m_transferredPlate = placed;
        }
        std::puts(m_VolumeOverlapCheck ? "overlaped!!!" : "non overlap");
        std::printf("m_VolumeOverlapCheck : %d\n", m_VolumeOverlapCheck ? 1 : 0);
        std::fflush(stdout);
    };
    // Until this run has carried the plate, its meshes match no stamp.
    if (carry)
        m_transferredPlate.clear();
    ThumbnailGate picture;
    if (drawThumbnail) {
        job.thumbnail = &picture;
        job.thumbnailPath = thumbnail;
    }

    QString error;
    SlicingResult result = SlicingResult::Failed;
    {
        const SliceRunGuard guard(*this);
        progressSink();
        const ProgressDialogSink::Task oneDialog(*m_progressSink, kSliceDialogAfterMs);
        // The dialog's delay runs from the click, not from the first stage,
        // which on a big plate begins well after it.
        m_progressSink->begin(QCoreApplication::translate("ZOLTfffProcessor", "Generating polygons.."), 0);
        SlicingWorker worker(job, *this);
        m_sliceWorker = &worker;
        QEventLoop wait;
        connect(&worker, &SlicingWorker::stageBegun, this,
                [this](const QString& label, int maximum) { m_progressSink->begin(label, maximum); });
        connect(&worker, &SlicingWorker::progressed, this, [this](int value) { m_progressSink->setValue(value); });
        // The end is what the worker hands back; its signal only comes sooner.
        connect(&worker, &SlicingWorker::finished, &wait, &QEventLoop::quit);
        // Cancel on the dialog reaches the worker within one look, and an end
        // whose signal could not be sent is seen at the next.
        QTimer cancelWatch(this);
        cancelWatch.setObjectName(QStringLiteral("cancelWatch"));
        cancelWatch.setInterval(kCancelLookMs);
        connect(&cancelWatch, &QTimer::timeout, &worker, [&] {
            if (m_progressSink->wasCanceled())
                worker.cancel();
            if (worker.ended())
                wait.quit();
        });
        // Drawn beside the worker on a thread of its own: drawn on this one,
        // a big plate's picture held the dialog and its Cancel back for as
        // long as software GL took. The view draws only the models' display
        // copies, which the run leaves as they are.
        std::unique_ptr<PictureThread> drawing;
        if (drawThumbnail) {
            m_thumbnailPlate.clear();
            drawing = std::make_unique<PictureThread>(
                ui.viewer->platePicture(), thumbnail, picture, [](const std::atomic<bool>& stop) {
                    stagehold::reach(StageHold::Stage::Thumbnail, 0, [&stop] { return stop.load(); });
                });
        }
        worker.start();
        cancelWatch.start();
        if (!worker.ended())
            wait.exec();
        cancelWatch.stop();
        result = worker.result(&error);
        if (drawing && drawing->finish())
            m_thumbnailPlate = pictureStamp();
        m_sliceWorker = nullptr;
        if (m_stepRanOut || result == SlicingResult::OutOfMemory) {
            m_stepRanOut = false;
            m_dataStorage.dropResults();
            result = SlicingResult::OutOfMemory;
        }
    }
    std::printf("processing time : %lf sec\n", double(std::clock() - start) / CLOCKS_PER_SEC);
    if (m_closeAfterSlice) {
        // Asked and confirmed while the run went on, or a signal came: the
        // window goes now. The process ends with it, so nothing is handed
        // back first: on a big plate that took seconds.
        if (m_endSignal != 0)
            QMetaObject::invokeMethod(this, [this] { endOnSignal(m_endSignal); }, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return false;
    }
    // Not after a stop: the trim hands back the heaps' whole free top, where the
    // software renderer keeps its frames' memory, and the plate's next frames
    // (the user's first drag) faulted all of it in again. The stopped run's
    // memory is used again by the next.
    if (result != SlicingResult::Stopped && result != SlicingResult::Cancelled)
        giveBackFreedHeap(this, ui.viewer);
    if (result != SlicingResult::Done) {
        if (result == SlicingResult::OutOfMemory) {
            // The plate the user keeps is what shows behind the message.
            setNormalViewerMode();
            tellOutOfMemory(MemoryTask::Slicing);
            return false;
        }
        if (result == SlicingResult::Failed) {
            // The run names the file it could not write; the final file is the one the user saves.
            QFile::remove(m_tempGcodeBodyFile);
            QFile::remove(m_tempGcodeFile);
            const QString file = error.contains(m_tempGcodeBodyFile) ? m_tempGcodeBodyFile : m_tempGcodeFile;
            showMessage(this, "morvaP", kMsgWriteFailed, MsgError, BtnOk, {file});
        }
        setNormalViewerMode();
        return false;
    }

    const int layers = ui.viewer->layerPaths().layerCount();
    std::printf("layer  : %d\n", layers);
    std::fflush(stdout);
    ui.viewer->SetLayer(layers);
    ui.layerSlider->setMinimum(1);
    ui.layerSlider->setMaximum(layers);
    ui.layerSlider->setValue(layers);
    ui.MaxLayerNo->setText(QString::number(layers));
    ui.viewer->calc_PathOffset();
    ui.viewer->update();
    m_jobSaveable = true;
    updateCommandStates();
    setPrintString();
    m_slicedFrom = jobInputs();
    return true;
}

std::vector<double> morvaP::plateStamp() const
{
    for (const zoltVolume& model : m_dataStorage.volumes) {
        const VboVolume& display = *model.vbo;
        if (model.modified || display.isTranslated() || display.isRotated() || display.isScaled())
            return {};
    }
    return placementStamp(m_dataStorage);
}

QByteArray morvaP::jobInputs()
{
    QByteArray key;
    for (const double value : plateStamp())
        addNumber(key, value);
    key += '|';
    key += m_printerModel.toUtf8() + '|' + m_currentFilePath.toUtf8() + '|';
    // Converted on copies as a slice converts them: the start/end code blocks
    // write into the machine profile.
    SliceProfile profile = m_settings.sliceProfile();
    MachineProfile machine = m_settings.machineProfile();
    ConfigSettings settings = m_settings.record();
    ProfileToConfig().GenerateStartEndCode(&profile, &machine, &settings);
    addSettings(key, settings);
    key += '|';
    key += QByteArray::fromStdString(currentProfileOutput(profile));
    addSupports(key, m_dataStorage.support);
    return key;
}

bool morvaP::jobIsStale()
{
    return !m_slicedFrom.isEmpty() && jobInputs() != m_slicedFrom;
}

void morvaP::SliceForPrint()
{
    // Asked while a slice runs: answered once it has ended, by a run of its own.
    if (m_sliceRunning) {
        m_slicePrintPending = true;
        return;
    }
    const bool sliced = Slice();
    // The job waits on the completion flag, which the publish sets last.
    if (m_printControl)
        m_printControl->publishSlice(sliced, m_filamentNeeded);
}

void morvaP::setPrintString()
{
    double filament;
    double seconds;
    if (m_summaryFromGcode) {
        filament = m_gcodeEstimatedFilament;
        seconds = m_gcodeEstimatedTime;
    } else {
        filament = m_processor.gcode.getTotalFilamentUsed(0);
        seconds = m_processor.gcode.getTotalPrintTime();
    }
    const float metres = float(filament / 1000.0);
    m_filamentNeeded = metres;
    const QString metresText = QString::asprintf("%.2f", double(metres));
    const int material = m_settings.sliceProfile().filament_material.value;
    const double grams = m_summaryFromGcode ? m_gcodeMass : double(filamentMass(filament, material));
    const QString gramsText = QString::asprintf("%.1f", grams);
    if (seconds == 0.0)
        return;

    const long long whole = (long long)seconds;
    QString text;
    if (whole / 3600 > 0)
        text = QString::number(whole / 3600) + tr("hr") + " ";
    text += QString::number((whole % 3600) / 60) + tr("min") + " ";
    text += metresText + tr("meter") + " ";
    if (gramsText != QLatin1String("0.0"))
        text += gramsText + tr("gram");
    ui.printString->setText(text);
}

QString morvaP::defaultGcodeSavePath() const
{
    const QFileInfo file(m_currentFilePath);
    if (m_currentFilePath.isEmpty())
        return QString();
    return file.absoluteDir().filePath(file.completeBaseName() + ".gcode");
}

void morvaP::SaveGCode()
{
    if (!modelsInsideBed())
        return;

    // An opened G-code file is saved as it is: there is nothing to slice.
    const bool openedFile = m_gcodeMode;
    const int material = openedFile ? m_gcodeMaterial : m_settings.sliceProfile().filament_material.value;
    QString text = "- " + tr("Material") + " : " + materialName(material) + "\n";
    if (!getProps(QStringLiteral("emailAddress")).isEmpty())
        text += "- " + tr("MainMsgZ") + "\n";
    text += tr("MainMsgW");
    if (!askText(this, text).yes)
        return;

    const QString title = tr("Save G-code");
    needRoomForFileDialog(title);
    m_gcodeSavePath = QFileDialog::getSaveFileName(this, title, defaultGcodeSavePath(),
                                                   QStringLiteral("gcode type(*.gcode)"));
    if (m_gcodeSavePath.isEmpty())
        return;

    QString source = m_tempGcodeFile;
    if (openedFile) {
        source = m_currentFilePath;
    } else if (ui.viewer->layerPaths().layerCount() == 0 || isNormalViewerMode() || jobIsStale()) {
        const bool sliced = Slice();
        setLayerViewerMode();
        // A failed run has said why or was cancelled; a stale or missing file must not be copied.
        if (!sliced)
            return;
    }

    if (copyFileWithProgress(source.toUtf8().constData(), m_gcodeSavePath.toUtf8().constData()))
        showMessage(this, "morvaP", kMsgSaved, MsgInfo, BtnOk);
}

void morvaP::LoadPathfromGCode()
{
    const QString title = tr("Open G-code");
    needRoomForFileDialog(title);
    const QString path = QFileDialog::getOpenFileName(this, title, QString(),
                                                      QStringLiteral("All supported formats (*.gcode);;G-code (*.gcode)"));
    if (path.isEmpty())
        return;
    if (openGcodeFile(path))
        m_currentFilePath = path;
}

bool morvaP::openGcodeFile(const QString& path)
{
    // Read aside first: a file that cannot be read or holds no printed move
    // leaves the plate, the layer view, the summary and the mode as they were.
    engine::GCodeExport scratchExporter;
    GcodeStaging staging(ui.viewer);
    zoltDataStorage scratchPlate;
    if (path.isEmpty())
        return false;
    std::string failure;
    if (!readGCodeFile(QFile::encodeName(path).constData(), scratchExporter, &staging, &scratchPlate, &failure)) {
        showMessage(this, "morvaP", kMsgLoadFailed, MsgError, BtnOk,
                    {QFileInfo(path).fileName(), QString::fromStdString(failure)});
        return false;
    }

    closeAnalysis();
    m_dataStorage.deleteVolumeAll();
    m_slicedFrom.clear();
    ui.viewer->selectVolume(-1);
    ui.viewer->layerPaths().takeLayers(staging.paths);
    m_dataStorage.modelMin = scratchPlate.modelMin;
    m_dataStorage.modelMax = scratchPlate.modelMax;
    m_dataStorage.modelSize = scratchPlate.modelSize;
    m_gcodePrinterModel = staging.model;
    m_gcodeMaterial = staging.material;
    m_gcodeEstimatedTime = staging.seconds;
    m_gcodeEstimatedFilament = staging.millimetres;
    m_gcodeMass = staging.grams;

    ui.printString->setText(QString());
    m_summaryFromGcode = true;
    // A mode change closes the tool window; its buttons go off with the layer view.
    closeToolDialog();
    setViewerButton(ui.layerViewer);
    setPrintString();

    const int layers = ui.viewer->layerPaths().layerCount();
    ui.layerSlider->setMinimum(1);
    ui.layerSlider->setMaximum(layers);
    ui.layerSlider->setValue(layers);
    ui.MaxLayerNo->setText(QString::number(layers));
    ui.viewer->calc_PathOffset();
    m_gcodeMode = true;
    disconnect(ui.settingIcon, nullptr, nullptr, nullptr);
    // The opened file is the job: saving copies it as it is.
    m_jobSaveable = true;
    updateCommandStates();
    ui.viewer->update();
    return true;
}

qint64 morvaP::getFileSize(FILE* file)
{
    const long long here = ftello(file);
    fseeko(file, 0, SEEK_END);
    const long long size = ftello(file);
    fseeko(file, here, SEEK_SET);
    return size;
}

bool morvaP::copyFileWithProgress(const char* source, const char* destination)
{
    const std::unique_ptr<PacedProgressDialog> dialog(
        createProgressDialog(this, QStringLiteral("PLOVA"), tr("Saving G-code..")));
    std::printf("copy_file!\n");
    std::fflush(stdout);
    const QString from = QString::fromUtf8(source);
    const QString to = QString::fromUtf8(destination);
    std::printf("file size = %lld\n", (long long)QFileInfo(from).size());

    DialogProgress progress(dialog.get(), [this] { return ending(); });
    // Qt drops a close request to the window under the modal dialog: the
    // blocker lets it through, so Quit is asked at once and stops the copy.
    const InputBlocker blocker(this);
    QString error;
    const CopyResult result = copyFileWhole(from, to, &progress, &error);
    dialog->close();
    switch (result) {
    case CopyResult::Copied:
        return true;
    case CopyResult::SourceUnreadable:
        std::fprintf(stderr, "Check the source file : (%s)\n", source);
        return false;
    case CopyResult::Cancelled:
        return false;
    case CopyResult::WriteFailed:
        std::fprintf(stderr, "Check the destination file : (%s) %s\n", destination, error.toLocal8Bit().constData());
        showMessage(this, "morvaP", kMsgWriteFailed, MsgError, BtnOk, {to});
        return false;
    }
    return false;
}

ProgressSink* morvaP::progressSink()
{
    if (!m_progressSink)
        m_progressSink = std::make_shared<ProgressDialogSink>(this);
    return m_progressSink.get();
}

void morvaP::updateLayerPaths(engine::GCodeExport& gcode)
{
    ui.viewer->layerPaths().update(gcode);
}

void morvaP::stepReached(int step, const std::function<bool()>& stopped)
{
    stagehold::reach(StageHold::Stage::Slice, step, stopped);
}

void morvaP::clearLayerPaths()
{
    ui.viewer->layerPaths().clear();
}

bool morvaP::sliceFoundThinParts() const
{
    return m_processor.thinPartFound;
}

bool morvaP::sliceFoundOverhangs() const
{
    return m_processor.overhangFound;
}

bool morvaP::sliceRaftPathShort() const
{
    return m_processor.raftPathShort;
}
