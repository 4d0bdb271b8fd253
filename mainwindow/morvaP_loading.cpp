// Loading model files by dialog and by drop, opening a dropped G-code file,
// the display-to-mesh transfer, the overlap test and the lay-flat run.
#include "mainwindow/morvaP.h"
#include "mainwindow/morvaP_messages.h"
#include "viewer/VboVolume.h"

#include "analysis/LayFlat.h"
#include "dialogs/MessagePresenter.h"
#include "mainwindow/InputBlocker.h"
#include "mainwindow/ModelRead.h"
#include "mainwindow/ProgressDialog.h"
#include "mainwindow/StageHold.h"
#include "viewer/VolumeTransfer.h"
#include "model/ModelIO.h"
#include "viewer/Viewer.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QProgressDialog>
#include <QScopedValueRollback>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace {
using namespace morvaP_messages;
const char* const kMsgModelTooBig = QT_TRANSLATE_NOOP("morvaP", "MainMsg_Model");
const char* const kMsgLoadRunning = QT_TRANSLATE_NOOP("morvaP", "MainMsg_LoadRunning");

// Longest side a model may have before the window offers to scale it down.
constexpr double kLargestSide = 500.0;
// The placing dialog's range: fine enough that one model of many volumes moves it.
constexpr int kPlacingSteps = 1000;
// Longest stretch placing keeps the window's events waiting before its dialog shows.
constexpr qint64 kEventsEveryMs = 30;

// How often the window looks whether a read has ended, beside being told.
constexpr int kReadLookMs = 100;

bool isModelSuffix(const QString& suffix)
{
    static const QStringList kinds {QStringLiteral("STL"), QStringLiteral("OBJ"), QStringLiteral("PLY"),
                                    QStringLiteral("AMF")};
    return kinds.contains(suffix, Qt::CaseInsensitive);
}
} // namespace

// One load, from its file chosen until its models are placed. The window
// takes no input meanwhile. Escape, whichever window of ours the keyboard
// is in, is the Cancel of the progress dialog at work, shown or not yet;
// pressed between two, of the next. A drop or a press on Load is answered
// with a word that a load runs.
class morvaP::LoadRun {
public:
    explicit LoadRun(morvaP& window)
        : m_window(window)
        , m_blocker(&window, [this] { cancel(); })
    {
        m_blocker.setTurnedAway([&window](QWidget* widget, bool drop) {
            QWidget* load = window.ui.loadIcon;
            // Not while the load only waits for its own message (a file it
            // could not read): nothing is loading then.
            if (window.m_loadAtWork && (drop || (widget && (widget == load || load->isAncestorOf(widget)))))
                window.tellLoadRunning();
        });
        m_window.m_loadRun = this;
    }
    ~LoadRun() { m_window.m_loadRun = nullptr; }
    LoadRun(const LoadRun&) = delete;
    LoadRun& operator=(const LoadRun&) = delete;

    // The dialog of the stage now at work; it starts cancelled when Escape
    // came before it.
    void watch(QProgressDialog* dialog)
    {
        m_dialog = dialog;
        m_blocker.setRunDialog(dialog);
        if (m_cancelPending) {
            m_cancelPending = false;
            cancel();
        }
    }

    // A stage's dialog closed; closing it counts as its Cancel. The keyboard
    // goes back to the window first, as a window manager gives it back:
    // without one the server leaves it on the root window as a shown dialog
    // goes, and an Escape from then on would reach no window of ours. A
    // dialog that was shown has its native window; its Cancel button has
    // hidden it already and took the keyboard with it.
    void close(QProgressDialog* dialog)
    {
        if (dialog->isVisible() || dialog->windowHandle())
            m_window.activateWindow();
        dialog->close();
    }

    void cancel()
    {
        if (m_dialog)
            close(m_dialog); // what its Cancel button and Escape do
        else
            m_cancelPending = true;
    }

    morvaP& m_window;
    InputBlocker m_blocker;
    QPointer<QProgressDialog> m_dialog;
    bool m_cancelPending = false;
};

void morvaP::stopLoad()
{
    if (m_loadRun)
        m_loadRun->cancel();
}

void morvaP::tellLoadRunning()
{
    // Once at a time: more drops and presses while it is up add nothing.
    if (m_loadRunningTold)
        return;
    m_loadRunningTold = true;
    // From the event loop, and without a loop of its own: the load goes on
    // under the message and ends while it is up.
    QTimer::singleShot(0, this, [this] {
        openMessage(this, "morvaP", kMsgLoadRunning, MsgInfo, BtnOk, {},
                    [this](const MessageAnswer&) { m_loadRunningTold = false; });
    });
}

void morvaP::LoadModelFile()
{
    if (m_loadRun) {
        if (m_loadAtWork)
            tellLoadRunning();
        return;
    }
    const QString tabs = QStringLiteral("\t\t\t\t\t  ");
    const QString filter = QStringLiteral("All supported formats (*.ply *.obj *.stl *.amf )") + ";;" + tabs
        + "Stanford Polygon Library (*.ply)" + ";;" + tabs + "Object (*.obj) " + ";;" + tabs
        + "Stereolithography (*.stl) " + ";;" + tabs + "Additive Manufacturing File(*.amf)";
    const QString title = tr("Open 3D model");
    needRoomForFileDialog(title);
    QFileDialog dialog(this, title, QString(), filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // The keyboard back to the view as the dialog goes, as a window manager
    // gives it back: without one it goes nowhere, and Escape with it.
    connect(&dialog, &QDialog::finished, this, [this] { keyboardToView(); });
    // The load's input rule holds from the accepting key on: the dialog's loop
    // may still hand out events (a busy window redrawing what it uncovered),
    // and an Escape among them is the load's.
    std::optional<LoadRun> load;
    connect(&dialog, &QDialog::accepted, this, [this, &load] { load.emplace(*this); });
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return;
    setNormalViewerMode();
    for (const QString& file : files) {
        if (ending())
            break;
        // Only a file that was read names the job: a failed one must not
        // reach the ";FILENAME" lines or the save name.
        if (loadModelFile(file))
            m_currentFilePath = file;
    }
}

bool morvaP::loadModelFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    std::optional<LoadRun> ownRun;
    if (!m_loadRun)
        ownRun.emplace(*this);
    // The analysis holds the commands a load turns back on: it closes first.
    beforeModelListChange();
    const MemoryTaskScope loading(MemoryTask::Loading, {QFileInfo(path).fileName()});

    std::vector<zoltVolume> models;
    const int before = int(m_dataStorage.volumes.size());
    bool placed = false;
    try {
        placed = readModelFile(path, models) && placeLoadedModels(models);
    } catch (const std::bad_alloc&) {
        m_stepRanOut = true;
    }
    // Told here, once, however the load ran out: its dialogs are closed and its loops left.
    if (std::exchange(m_stepRanOut, false)) {
        // The models of this file go again, whole or half placed; the
        // plate keeps what it held before.
        while (int(m_dataStorage.volumes.size()) > before)
            m_dataStorage.deleteVolume(int(m_dataStorage.volumes.size()) - 1);
        std::vector<zoltVolume>().swap(models);
        m_dataStorage.updateDataChange();
        ui.viewer->selectVolume(-1);
        ui.viewer->update();
        tellOutOfMemory(MemoryTask::Loading, {QFileInfo(path).fileName()});
        return false;
    }
    if (!placed)
        return false;
    // Only a load that placed its models ends the slice on view: a cancelled
    // one leaves the plate, and its slice, as they were.
    if (ui.viewer->layerPaths().layerCount() > 0) {
        ui.viewer->layerPaths().clear();
        setNormalViewerMode();
        // The normal view selects the first model; a load leaves the one it placed last.
        if (int(m_dataStorage.volumes.size()) > before)
            ui.viewer->selectVolume(int(m_dataStorage.volumes.size()) - 1);
    }
    leaveGcodeViewing();
    return true;
}

bool morvaP::readModelFile(const QString& path, std::vector<zoltVolume>& models)
{
    const std::unique_ptr<PacedProgressDialog> dialog(
        createProgressDialog(this, tr("Model Loading.."), tr("Model Loading..")));
    ModelRead read(path.toUtf8());
    connect(&read, &ModelRead::maximumChanged, dialog.get(), &QProgressDialog::setMaximum);
    connect(&read, &ModelRead::progressed, dialog.get(), &PacedProgressDialog::step);
    connect(&read, &ModelRead::labelChanged, dialog.get(), &QProgressDialog::setLabelText);
    m_loadRun->watch(dialog.get());

    QElapsedTimer timer;
    timer.start();
    {
        const QScopedValueRollback<bool> atWork(m_loadAtWork, true);
        // Nothing may change the plate the models are read for (the load's
        // input blocker); the dialog, once shown, takes the input.
        QEventLoop wait;
        bool looking = false;
        const auto lookEnded = [&] {
            if (looking || read.outcome() == ModelRead::Outcome::Running)
                return;
            // Told and seen on the timer alike: asked once.
            looking = true;
            stagehold::reach(StageHold::Stage::Read, StageHold::kEnded,
                             [&] { return dialog->wasCanceled() || ending(); });
            wait.quit();
        };
        connect(&read, &ModelRead::ended, &wait, lookEnded);
        // The read stops as Cancel is handled, not once the loop has handed
        // out what else was queued with it (a frame of the plate). Only while
        // the loop stands: closing the dialog below emits canceled too, and
        // must not let go of a read that ended.
        connect(dialog.get(), &QProgressDialog::canceled, &wait, [&] {
            read.abandon();
            wait.quit();
        });
        // A read whose end could not be told (memory ran out telling it) is
        // still seen.
        QTimer look;
        look.setInterval(kReadLookMs);
        connect(&look, &QTimer::timeout, &wait, lookEnded);
        if (!dialog->wasCanceled()) {
            read.start();
            look.start();
            wait.exec();
        }
    }
    // Read before closing: closing the dialog counts as a cancel. A read
    // still at work is left to end by itself: the window is back at once.
    if (dialog->wasCanceled() || read.outcome() == ModelRead::Outcome::Running)
        read.abandon();
    std::printf("model loading time : %d ms\n", int(timer.elapsed()));
    std::fflush(stdout);
    m_loadRun->close(dialog.get());

    switch (read.outcome()) {
    case ModelRead::Outcome::Read:
        try {
            models = read.takeModels();
            return true;
        } catch (const std::bad_alloc&) {
            std::vector<zoltVolume>().swap(models);
        }
        [[fallthrough]];
    case ModelRead::Outcome::OutOfMemory:
        // The plate is as it was; the user may free memory and try again.
        m_stepRanOut = true;
        return false;
    case ModelRead::Outcome::Failed:
        showMessage(this, "morvaP", kMsgLoadFailed, MsgError, BtnOk,
                    {QFileInfo(path).fileName(), QString::fromStdString(read.failureReason())});
        return false;
    case ModelRead::Outcome::Running:
    case ModelRead::Outcome::Abandoned:
        // A cancel is the user's own doing.
        break;
    }
    return false;
}

bool morvaP::placeLoadedModels(std::vector<zoltVolume>& models)
{
    Viewer* viewer = ui.viewer;
    const int before = int(m_dataStorage.volumes.size());
    const int selected = viewer->getSelectedVolumeIndex();
    const std::unique_ptr<PacedProgressDialog> dialog(
        createProgressDialog(this, tr("Model Loading.."), tr("Model Loading..")));
    dialog->setMaximum(kPlacingSteps);
    m_loadRun->watch(dialog.get());
    // The plate's picture from above is drawn once and each placed model is
    // added to it: drawing the whole plate again for every model costs the
    // square of the count. It goes when placing ends, however it ends.
    const std::unique_ptr<Viewer, void (*)(Viewer*)> arranging(viewer, [](Viewer* v) { v->endArranging(); });
    const QScopedValueRollback<bool> atWork(m_loadAtWork, true);

    QElapsedTimer sinceEvents;
    sinceEvents.start();
    size_t placed = 0;
    auto turn = [&](double share) {
        dialog->step(int(kPlacingSteps * (double(placed) + share) / double(models.size())));
        // The dialog runs the event loop once it shows; before that the
        // window still answers (repaints, the window manager), and the
        // load's input blocker turns the user's input away but Escape.
        if (!dialog->isVisible() && sinceEvents.elapsed() >= kEventsEveryMs) {
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
        // An end signal is answered between models: the program ends
        // rather than place the rest first.
        const auto stopped = [&] { return dialog->wasCanceled() || ending(); };
        stagehold::reach(StageHold::Stage::Placing, int(placed), stopped);
        return !stopped();
    };
    bool cancelled = false;
    for (; placed < models.size() && !cancelled; ++placed) {
        cancelled = !placeLoadedModel(models[placed], turn) || !turn(1.0);
    }
    m_loadRun->close(dialog.get());
    if (!cancelled)
        return true;
    viewer->makeCurrent(Viewer::Pass::NoDrawing); // the removed models give their GL buffers back
    while (int(m_dataStorage.volumes.size()) > before)
        m_dataStorage.volumes.pop_back();
    viewer->doneCurrent();
    viewer->selectVolume(selected);
    viewer->update();
    return false;
}

bool morvaP::placeLoadedModel(zoltVolume& model, const std::function<bool(double)>& turn)
{
    if (model.materials.size() > 1 && !rebuildMaterialShells(model, turn))
        return false;
    m_dataStorage.volumes.push_back(std::move(model));
    m_dataStorage.volumes.back().init();

    const int last = int(m_dataStorage.volumes.size()) - 1;
    Viewer* viewer = ui.viewer;
    viewer->selectVolume(last);
    VboVolume* display = viewer->getSelectedVolume();
    if (!display)
        return true;
    display->getFrame().setPosition(qglviewer::Vec(-1000.0, -1000.0, 0.0));
    viewer->OnPlatform();
    if (last == 0) {
        viewer->BedCenter();
    } else {
        // Started at the first model arranged: the picture then shows every
        // model placed before it, the first one centred too.
        if (!viewer->isArranging())
            viewer->beginArranging(last);
        viewer->arrangeSelectedVolume();
    }

    const QVector3D size = display->calc_size();
    double ratio = kLargestSide / double(size.x());
    ratio = std::min(ratio, kLargestSide / double(size.y()));
    ratio = std::min(ratio, kLargestSide / double(size.z()));
    if (ratio < 1.0 && showMessage(this, "morvaP", kMsgModelTooBig, MsgAlert, BtnOk).ok) {
        viewer->MaxSize(false);
        // The plate's picture shows the model as it stood before the scaling.
        viewer->endArranging();
    }

    display->setOriginPosition();
    viewer->selectVolume(last);
    return true;
}

void morvaP::leaveGcodeViewing()
{
    m_gcodeMode = false;
    m_summaryFromGcode = false;
    m_gcodePrinterModel = QStringLiteral("NONE");
    setSettingMode(m_settingMode);
    m_jobSaveable = true;
    updateCommandStates();
    m_thinOverhangWarningOff = false;
    ui.viewer->update();
    ui.viewer->setFocus();
}

void morvaP::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void morvaP::dropEvent(QDropEvent* event)
{
    if (m_loadRun) {
        if (m_loadAtWork)
            tellLoadRunning();
        return;
    }
    // The job is named by the first model that loads; a G-code file that
    // opens names it and empties the plate, so the next model names it again.
    bool nameNextModel = true;
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        const QString suffix = QFileInfo(path).suffix();
        if (isModelSuffix(suffix)) {
            setNormalViewerMode();
            if (loadModelFile(path) && nameNextModel) {
                m_currentFilePath = path;
                nameNextModel = false;
            }
        } else if (suffix.compare(QLatin1String("GCODE"), Qt::CaseInsensitive) == 0) {
            if (openGcodeFile(path))
                m_currentFilePath = path;
            nameNextModel = true;
        }
    }
    event->acceptProposedAction();
}

void morvaP::update_VBO_to_Volume(int index)
{
    if (index < 0 || index >= int(m_dataStorage.volumes.size()))
        return;
    transferDisplayToMesh(*std::next(m_dataStorage.volumes.begin(), index));
    m_dataStorage.max();
    m_dataStorage.min();
    m_dataStorage.modelSize = m_dataStorage.modelMax - m_dataStorage.modelMin;
}

bool morvaP::update_VBO_to_Volume_All(const std::function<bool()>& stopped)
{
    return transferPlate(m_dataStorage, stopped);
}

bool morvaP::isVolumeOverlap(const std::function<bool()>& stopped)
{
    return modelsOverlap(m_dataStorage.volumes, stopped);
}

void morvaP::ConvexHullRotateRun(VboVolume* target)
{
    if (!target) {
        std::printf("empty\n");
        return;
    }
    const int index = ui.viewer->getSelectedVolumeIndex();
    if (index < 0 || index >= int(m_dataStorage.volumes.size()))
        return;
    // The world's up, seen from the model's own axes.
    const qglviewer::Vec up = target->getFrame().orientation().inverseRotate(qglviewer::Vec(0.0, 0.0, 1.0));
    float direction[3] = {float(up.x), float(up.y), float(up.z)};
    float turn[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    layFlatTurn(&*std::next(m_dataStorage.volumes.begin(), index), direction, turn);
    target->rotate(turn[0], turn[1], turn[2], turn[3]);
    target->translate(0.0, 0.0, -double(target->calc_min_real().z()));
}
