// Memory that runs out in any step of the window: the program lives on, the
// plate stays as it was and the message names the step. Each case runs the
// window in a child process of its own (a step that ends the program ends only
// that child), sets a real cap on its address space just above what it has
// mapped, and starts the step through the event loop, as a click or a queued
// call reaches it. The cap stays while the message is shown over the plate,
// drawn again behind it, and until the plate is drawn once more after it:
// what the program does after the failure runs as short of memory as the step.
#include "LoadingFixtures.h"
#include "MessageShot.h"
#include "WindowFixture.h"
#include "common/AddressSpaceCap.h"
#include "common/BinaryStl.h"
#include "common/Shots.h"
#include "common/WindowInput.h"

#include "analysis/OptimizedDialog.h"
#include "analysis/VolumeAnalysisDialog.h"
#include "engine/MemoryReserve.h"
#include "viewer/VboVolume.h"
#include "viewer/Viewer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGLViewer/camera.h>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <functional>
#include <memory>
#include <sys/resource.h>

using namespace windowtest;
using namespace loadingfixture;

namespace {

using testsupport::AddressSpaceCap;
using testsupport::mappedBytes;

Viewer* viewerOf(morvaP& w)
{
    return w.findChild<Viewer*>(QStringLiteral("viewer"));
}

// Records each message, then shows it in the program's own dialog, as the
// user would see it; once the plate behind it has been drawn again, both are
// pictured, then OK is pressed through the window system.
class ShownOverThePlate : public MessagePresenter {
public:
    ShownOverThePlate(morvaP& window, RecordingPresenter& recorder, QString shots)
        : m_window(window), m_recorder(recorder), m_shots(std::move(shots))
    {
        setMessagePresenter(this);
    }
    ~ShownOverThePlate() override { setMessagePresenter(&m_recorder); }

    MessageAnswer present(QWidget* parent, const MessageRequest& request) override
    {
        if (request.type != MsgError) {
            // The question before a step (Save G-code's) is answered as the user goes on.
            MessageAnswer yes;
            yes.yes = yes.ok = true;
            return yes;
        }
        m_recorder.present(parent, request);
        // Frames held off while the step ran are drawn again behind its message.
        viewerOf(m_window)->setUpdatesEnabled(true);
        if (m_deadline.isForever())
            m_deadline.setRemainingTime(60000);
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [this, &watch] {
            auto* d = QApplication::activeModalWidget();
            if (!d || d->objectName() != "commonDialog" || !d->isVisible())
                return;
            // The grab paints the frame it pictures; one the view left undrawn
            // for want of room (a busy machine can leave it short a moment) is
            // empty, and taken again.
            Viewer* view = viewerOf(m_window);
            const qint64 drawn = view->framesDrawn();
            plateBehind = view->grabFramebuffer();
            if (view->framesDrawn() == drawn && !m_deadline.hasExpired()) {
                watch.setInterval(100);
                return;
            }
            watch.stop();
            dialogText = d->findChild<QLabel*>("Message")->text();
            QDir().mkpath(m_shots);
            d->grab().save(m_shots + "/message.png");
            plateBehind.save(m_shots + "/plate-behind.png");
            const QPushButton* ok = d->findChild<QPushButton*>("buttonOK");
            QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, ok->mapTo(d, ok->rect().center()));
        });
        watch.start();
        return defaultMessagePresenter().present(parent, request);
    }

    QString dialogText;
    QImage plateBehind;

private:
    morvaP& m_window;
    RecordingPresenter& m_recorder;
    QString m_shots;
    // A hang guard for all the row's messages, from the first: past it the
    // picture is taken as it is and the check fails.
    QDeadlineTimer m_deadline {QDeadlineTimer::Forever};
};

// Set where a file dialog the step should not have opened was on screen.
bool g_dialogOpened = false;

// A file dialog the step opens (it should not: it checks for room first) is
// closed with Escape through the window system once it is on screen and no
// message stands over it: the user gives up the save or the open.
void closeFileDialogOnceShown(morvaP& w)
{
    auto* watch = new QTimer(&w);
    watch->setInterval(20);
    QObject::connect(watch, &QTimer::timeout, [watch] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!windowinput::standsOnScreen(dialog))
            return;
        watch->stop();
        watch->deleteLater();
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
        g_dialogOpened = true;
    });
    watch->start();
}

// The room the allocator's heaps hold beyond what they use (each holds up to
// 64 MiB, shared by the threads), which a cap on the address space does not
// see: taken up, with no room left above what is mapped, from threads spread
// over the heaps, and given back once the step has been told. The step then
// finds only the room the cap leaves.
class HeapRoomTaken {
public:
    // The threads start now: their stacks need room the cap will not leave.
    HeapRoomTaken()
    {
        const int count = 4 * std::max(2, QThread::idealThreadCount());
        m_blocks.resize(size_t(count));
        for (int i = 0; i < count; ++i) {
            m_blocks[size_t(i)].reserve(kMaxBlocks); // taking allocates nothing but the blocks
            m_takers.emplace_back([this, i] { takeAll(m_blocks[size_t(i)]); });
        }
    }
    ~HeapRoomTaken() { giveBack(); }

    // Takes up the heaps' room under a cap at what is mapped now.
    void take()
    {
        const AddressSpaceCap none(mappedBytes());
        start(true);
    }

    void giveBack()
    {
        start(false);
        for (std::vector<void*>& blocks : m_blocks) {
            for (void* b : blocks)
                std::free(b);
            blocks.clear();
        }
    }

private:
    static constexpr size_t kBlock = size_t(64) << 10; // from the heap, below the mmap threshold
    static constexpr size_t kMaxBlocks = 16384;

    // The takers run once: taking, or, never told to take, ending at once.
    void start(bool taking)
    {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_go = true;
            m_taking = taking;
        }
        m_wake.notify_all();
        for (std::thread& t : m_takers)
            t.join();
        m_takers.clear();
    }

    void takeAll(std::vector<void*>& blocks)
    {
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_wake.wait(lock, [this] { return m_go; });
            if (!m_taking)
                return;
        }
        while (blocks.size() < kMaxBlocks) {
            void* b = std::malloc(kBlock);
            if (!b)
                break;
            blocks.push_back(b);
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_go = false;     // guarded by m_lock
    bool m_taking = false; // guarded by m_lock
    std::vector<std::vector<void*>> m_blocks;
    std::vector<std::thread> m_takers;
};

// The plate drawn: the grid box's white lines over the background, not a
// frame that was only cleared.
bool showsThePlate(const QImage& picture)
{
    if (picture.isNull())
        return false;
    int white = 0;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2)
            white += qGray(picture.pixel(x, y)) > 245;
    return white > 100;
}

// A closed box whose every side is a grid of n x n squares: one shell of 12 n^2
// triangles, as a scanned part has them; its binary STL records, appended to `out`.
void appendSubdividedBox(std::string& out, const Box& b, int n)
{
    auto corner = [](const Vec3& p) {
        return binarystl::Corner {float(p[0]), float(p[1]), float(p[2])};
    };
    auto put = [&](const Vec3& p, const Vec3& q, const Vec3& r) {
        binarystl::append(out, corner(p), corner(q), corner(r));
    };
    // Side s: fixed axis, its value, and the two running axes in outward order.
    struct Side {
        int fixed;
        bool high;
        int u, v;
    };
    const Side sides[6] = {{2, false, 1, 0}, {2, true, 0, 1}, {1, false, 0, 2},
                           {1, true, 2, 0},  {0, false, 2, 1}, {0, true, 1, 2}};
    for (const Side& s : sides) {
        auto at = [&](int i, int j) {
            Vec3 p;
            p[size_t(s.fixed)] = s.high ? b.hi[size_t(s.fixed)] : b.lo[size_t(s.fixed)];
            p[size_t(s.u)] = b.lo[size_t(s.u)] + (b.hi[size_t(s.u)] - b.lo[size_t(s.u)]) * i / n;
            p[size_t(s.v)] = b.lo[size_t(s.v)] + (b.hi[size_t(s.v)] - b.lo[size_t(s.v)]) * j / n;
            return p;
        };
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                put(at(i, j), at(i + 1, j), at(i + 1, j + 1));
                put(at(i, j), at(i + 1, j + 1), at(i, j + 1));
            }
    }
}

// One step of the window that runs out of memory.
struct MemoryCase {
    const char* name;
    const char* message; // the id the user reads
    // The big model's grid: 12 n^2 triangles, far more than the cap leaves room for.
    int grid;
    // Made ready without a cap: the view, the windows the step needs.
    std::function<void(morvaP&)> prepare;
    // Started through the event loop under the cap.
    std::function<void(morvaP&)> step;
    // The big model is on the plate and drawn before the step.
    bool bigModelPlaced = true;
    // Models on the plate before and after the step.
    int models = 2;
    // Shells of the big model (a split needs more than one).
    int shells = 1;
    // Room the cap leaves above what is mapped (the heaps' own room taken up
    // first), in MiB: far less than the step needs, and more than a frame
    // needs, so that the step runs out rather than a frame before it. None
    // where the step may still finish: the view then runs out drawing what
    // the step made.
    int headroomMiB = 48;
    // Run once the cap is lifted, as the user goes on: what the plate shows then.
    std::function<void(morvaP&)> memoryBack = {};
    // The step is not a frame, yet the view would draw while it runs (the
    // pointer leaving it for a button, the load's event loop): with so
    // little room such a frame would run out first, its message would give
    // the room back and the step would then finish. The view's frames are
    // held off from the step's start until its message shows.
    bool framesHeldOff = false;
    // A window the message names by its title, in English.
    const char* named = nullptr;
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

// A call of the window's, queued: it runs from the event loop like a menu command.
void queued(morvaP& w, std::function<void(morvaP&)> call)
{
    QMetaObject::invokeMethod(&w, [&w, call] { call(w); }, Qt::QueuedConnection);
}

void triggerQueued(morvaP& w, const char* action)
{
    QAction* a = w.findChild<QAction*>(QString::fromLatin1(action));
    ASSERT_NE(a, nullptr) << action;
    QMetaObject::invokeMethod(a, &QAction::trigger, Qt::QueuedConnection);
}

QString g_bigModel; // written once by the child for its case

// The pointer moved over the middle of the big model through the window
// system, from the event loop: the view picks what lies under it.
void hoverOverBigModel(morvaP& w)
{
    queued(w, [](morvaP& window) {
        Viewer* viewer = viewerOf(window);
        const VboVolume* big = viewer->getVolume(int(window.plate().volumes.size()) - 1);
        ASSERT_NE(big, nullptr);
        ASSERT_TRUE(big->buffersCreated());
        const qglviewer::Vec at = viewer->camera()->projectedCoordinatesOf(big->getFrame().position());
        const QPoint inView(int(at.x), int(at.y));
        ASSERT_TRUE(viewer->rect().contains(inView));
        QTest::mouseMove(window.windowHandle(), viewer->mapTo(&window, inView));
    });
}

// Pixels of the model's own colour (yellow, lit or in shade): the plate
// alone has none.
int modelPixels(const QImage& picture)
{
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            n += c.red() > 80 && c.green() > 80 && c.blue() * 2 < std::min(c.red(), c.green());
        }
    return n;
}

// Memory back, the next action (a camera preset through the window) draws
// the model that could not be drawn: the plate does not stay empty.
void drawnAgainOnceMemoryIsBack(morvaP& w)
{
    windowinput::clickThroughWindow(w.findChild<QPushButton*>("top"));
    const QImage plate = viewerOf(w)->grabFramebuffer();
    EXPECT_TRUE(testsupport::saveShot(QPixmap::fromImage(plate), "memory-back", "memory/steps/first_paint_heals"));
    EXPECT_GT(modelPixels(plate), 2000) << "the model is not drawn once memory is back";
}

// The folder a file dialog opens in (the models' folder, where the program
// also runs) holds many files, as a downloads folder does: the dialog's own
// thread reads them all while the toolkit draws the dialog.
void manyFilesWhereTheDialogOpens(morvaP&)
{
    const QString folder = QFileInfo(g_bigModel).absolutePath();
    for (int i = 0; i < 20000; ++i)
        testsupport::writeFile(QStringLiteral("%1/part-%2.stl").arg(folder).arg(i, 5, 10, QLatin1Char('0')), "");
    ASSERT_TRUE(QDir::setCurrent(folder));
}

void openDialog(morvaP& w)
{
    closeFileDialogOnceShown(w);
    windowinput::clickThroughWindow(w.findChild<QPushButton*>("loadIcon"));
}

void saveGcodeDialog(morvaP& w)
{
    closeFileDialogOnceShown(w);
    triggerQueued(w, "actionSave_GCode");
}

const MemoryCase kCases[] = {
    {"load", "MainMsg_LoadOutOfMemory", 300, {},
     [](morvaP& w) { queued(w, [](morvaP& window) { window.loadModelFile(g_bigModel); }); }, false, 1, 1, 48, {},
     true},
    {"first_paint", "MainMsg_DrawOutOfMemory", 300,
     [](morvaP& w) {
         // Loaded alone (centred, not arranged beside another), not yet drawn:
         // the first paint uploads it.
         w.DeleteVolume(0);
         viewerOf(w)->setUpdatesEnabled(false);
         ASSERT_TRUE(w.loadModelFile(g_bigModel));
     },
     [](morvaP& w) { viewerOf(w)->setUpdatesEnabled(true); }, false, 1},
    {"analysis", "MainMsg_AnalysisOutOfMemory", 300, {},
     [](morvaP& w) { triggerQueued(w, "actionThickness_Overhang"); }},
    {"view_mode_support_edit", "MainMsg_SupportOutOfMemory", 300, {},
     [](morvaP& w) { windowinput::clickThroughWindow(w.findChild<QPushButton*>("editViewer")); }, true, 2, 1, 0, {},
     true},
    {"support_edit", "MainMsg_SupportOutOfMemory", 300,
     [](morvaP& w) {
         windowinput::clickThroughWindow(w.findChild<QPushButton*>("editViewer"));
         ASSERT_TRUE(w.findChild<QPushButton*>("editViewer")->isChecked());
     },
     [](morvaP& w) { queued(w, [](morvaP& window) { window.ResetAllSupports(); }); }, true, 2, 1, 0},
    {"split", "MainMsg_EditOutOfMemory", 220, {},
     [](morvaP& w) { queued(w, [](morvaP& window) { window.SplitSelectedObject(); }); }, true, 2, 2},
    {"copy", "MainMsg_EditOutOfMemory", 300, {},
     [](morvaP& w) { queued(w, [](morvaP& window) { window.MultiplySelectedObject(3); }); }},
    {"orientation", "MainMsg_AnalysisOutOfMemory", 300,
     [](morvaP& w) {
         w.ShowOptimizedDialog();
         ASSERT_TRUE(w.orientationDialog());
         ASSERT_TRUE(QTest::qWaitForWindowExposed(w.orientationDialog().data(), 60000));
     },
     [](morvaP& w) {
         windowinput::clickThroughWindow(w.orientationDialog()->findChild<QPushButton*>("pushButton_startOptimize"));
     },
     true, 2, 1, 0},
    // A box's layers are simple: the slice needs a model bigger than the others'.
    // Its dialog maps over the plate meanwhile, and the software renderer
    // ends the program where a frame then finds no room (a limit the README
    // names): the frames wait for the slice's message.
    {"slice", "MainMsg_OutOfMemory", 450, {},
     [](morvaP& w) { windowinput::clickThroughWindow(w.findChild<QPushButton*>("layerViewer")); }, true, 2, 1, 48,
     {}, true},
    {"hover", "MainMsg_DrawOutOfMemory", 300, {}, hoverOverBigModel, true, 2, 1, 0},
    {"hover_8", "MainMsg_DrawOutOfMemory", 300, {}, hoverOverBigModel, true, 2, 1, 8},
    {"hover_16", "MainMsg_DrawOutOfMemory", 300, {}, hoverOverBigModel, true, 2, 1, 16},
    {"first_paint_heals", "MainMsg_DrawOutOfMemory", 300,
     [](morvaP& w) {
         w.DeleteVolume(0);
         viewerOf(w)->setUpdatesEnabled(false);
         ASSERT_TRUE(w.loadModelFile(g_bigModel));
     },
     [](morvaP& w) { viewerOf(w)->setUpdatesEnabled(true); }, false, 1, 1, 48, drawnAgainOnceMemoryIsBack},
    // The file dialogs start threads of Qt's own, and the toolkit draws them
    // on the window's thread outside any step: the step checks for room
    // before it opens one; MiB over the mapped size.
    {"open_dialog", "MainMsg_FileDialogOutOfMemory", 300, manyFilesWhereTheDialogOpens, openDialog, true, 2, 1, 0, {}, true, "Open 3D model"},
    {"open_dialog_8", "MainMsg_FileDialogOutOfMemory", 300, manyFilesWhereTheDialogOpens, openDialog, true, 2, 1, 8, {}, true, "Open 3D model"},
    {"open_dialog_16", "MainMsg_FileDialogOutOfMemory", 300, manyFilesWhereTheDialogOpens, openDialog, true, 2, 1, 16, {}, true, "Open 3D model"},
    {"save_gcode_dialog", "MainMsg_FileDialogOutOfMemory", 300, manyFilesWhereTheDialogOpens, saveGcodeDialog, true, 2, 1, 0, {}, true, "Save G-code"},
    {"save_gcode_dialog_8", "MainMsg_FileDialogOutOfMemory", 300, manyFilesWhereTheDialogOpens, saveGcodeDialog, true, 2, 1, 8, {}, true, "Save G-code"},
    {"save_gcode_dialog_16", "MainMsg_FileDialogOutOfMemory", 300, manyFilesWhereTheDialogOpens, saveGcodeDialog, true, 2, 1, 16, {}, true, "Save G-code"},
};

class OutOfMemoryStep : public WindowTestInChild<MemoryCase> {
protected:
    void runHere() override;
};

TEST_P(OutOfMemoryStep, KeepsThePlateAndNamesTheStep)
{
    runInChild();
}


void OutOfMemoryStep::runHere()
{
    const MemoryCase& c = GetParam();
    const QString cube = writeCube(dir, "cube.stl", 20.0);
    g_bigModel = dir.filePath("big.stl");
    std::string stl = binarystl::start(uint32_t(12) * uint32_t(c.grid) * uint32_t(c.grid) * uint32_t(c.shells));
    for (int k = 0; k < c.shells; ++k)
        appendSubdividedBox(stl, {{k * 70.0, 0, 0}, {k * 70.0 + 60, 60, 60}}, c.grid);
    testsupport::writeFile(g_bigModel, stl);
    openShown();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(window->loadModelFile(cube));
    if (c.bigModelPlaced) {
        ASSERT_TRUE(window->loadModelFile(g_bigModel));
        viewerOf(*window)->repaint(); // drawn once: only the step is left to run out
    }
    if (c.prepare)
        c.prepare(*window);
    // A frame the load queued is drawn now, not under the cap: only the step is left to run out.
    QCoreApplication::processEvents();
    testing::internal::GetCapturedStdout();
    const size_t models = window->plate().volumes.size();
    std::vector<size_t> faces;
    for (const zoltVolume& m : window->plate().volumes)
        faces.push_back(m.faces.size());
    presenter.messages.clear();
    ASSERT_TRUE(memoryreserve::held());

    const QString shots = testsupport::shotFolder("memory") + "/steps/" + QString::fromLatin1(c.name);
    QDir(shots).removeRecursively();
    ShownOverThePlate shown(*window, presenter, shots);
    HeapRoomTaken heapRoom;
    {
        // Memory the steps before freed goes back first, and the heaps' own
        // room is taken up: left, the step would find it under any cap.
        malloc_trim(0);
        heapRoom.take();
        AddressSpaceCap cap(mappedBytes() + (rlim_t(c.headroomMiB) << 20));
        ASSERT_TRUE(cap.set());
        if (c.framesHeldOff)
            viewerOf(*window)->setUpdatesEnabled(false);
        c.step(*window);
        // The step's own end (its message) is what is waited for; the clock is a hang guard.
        QTRY_VERIFY_WITH_TIMEOUT(!presenter.messages.empty() || g_dialogOpened, 120000);
        viewerOf(*window)->setUpdatesEnabled(true);
        QCoreApplication::processEvents();
        // The plate is drawn again (a model the view could not draw is not
        // tried again at every paint), the cap still on.
        viewerOf(*window)->repaint();
        QCoreApplication::processEvents();
    }
    heapRoom.giveBack();
    // Memory back, the plate is drawn again, and the next step holds room
    // back for a failure of its own.
    viewerOf(*window)->grabFramebuffer();
    QCoreApplication::processEvents();
    {
        const MemoryTaskScope next(MemoryTask::Editing);
        EXPECT_TRUE(memoryreserve::held());
    }
    // The step's own message, once, and nothing else.
    EXPECT_FALSE(g_dialogOpened) << "the file dialog opened under the cap";
    ASSERT_EQ(presenter.ids(), QStringList {c.message});
    EXPECT_EQ(presenter.messages.front().type, MsgError);
    // The user read the step's own text in the dialog, over the plate drawn behind it.
    EXPECT_TRUE(shown.dialogText.startsWith(QCoreApplication::translate("morvaP", c.message).left(20)))
        << shown.dialogText.toStdString();
    if (c.named) {
        EXPECT_TRUE(shown.dialogText.contains(QStringLiteral("“%1”").arg(QLatin1String(c.named))))
            << shown.dialogText.toStdString();
    }
    EXPECT_TRUE(showsThePlate(shown.plateBehind));
    // The plate as it was.
    ASSERT_EQ(window->plate().volumes.size(), size_t(c.models));
    ASSERT_EQ(window->plate().volumes.size(), models);
    size_t i = 0;
    for (const zoltVolume& m : window->plate().volumes)
        EXPECT_EQ(m.faces.size(), faces[i++]);
    // Nothing the step held stays behind: the commands work again.
    EXPECT_FALSE(window->analysisDialog());
    EXPECT_TRUE(window->findChild<QPushButton*>("normalViewer")->isChecked());
    EXPECT_TRUE(window->findChild<QPushButton*>("editViewer")->isEnabled());
    if (c.memoryBack)
        c.memoryBack(*window);
}

INSTANTIATE_TEST_SUITE_P(Steps, OutOfMemoryStep, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MemoryCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The messages as each language shows them in the program's own dialog; the
// pictures go to the shots' folder "memory".
struct TaskMessage {
    MemoryTask task;
    const char* name;
    QStringList args = {};
};

class OutOfMemoryMessages : public WindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OutOfMemoryMessages, NameTheStepInTheRealDialog)
{
    if (qEnvironmentVariableIsSet("PLOVA_MEMORY_CHILD"))
        return; // the parent's own test
    const QString lang = QString::fromLatin1(GetParam());
    storeValue("lang", lang);
    openShown();
    setMessagePresenter(nullptr);
    const TaskMessage tasks[] = {{MemoryTask::Drawing, "drawing"},
                                 {MemoryTask::Analysis, "analysis"},
                                 {MemoryTask::SupportEditing, "support"},
                                 {MemoryTask::Slicing, "slicing"},
                                 {MemoryTask::Editing, "editing"},
                                 {MemoryTask::FileDialog, "file_dialog", {QStringLiteral("Save G-code")}},
                                 {MemoryTask::Unmarked, "other"}};
    QStringList seen;
    for (const TaskMessage& t : tasks) {
        ShownMessage shown;
        onNextMessageDialog(window.get(), &shown,
                            testsupport::shotFolder("memory") + QStringLiteral("/%1-%2.png").arg(t.name, lang));
        window->tellOutOfMemory(t.task, t.args);
        QTRY_VERIFY_WITH_TIMEOUT(!shown.text.isEmpty(), 60000);
        EXPECT_TRUE(shown.errorIcon) << t.name;
        EXPECT_FALSE(shown.text.startsWith("MainMsg")) << t.name << " has no " << GetParam() << " text";
        for (const QString& named : t.args)
            EXPECT_TRUE(shown.text.contains(named)) << t.name;
        EXPECT_FALSE(seen.contains(shown.text)) << t.name << " says what another step says";
        seen << shown.text;
    }
    setMessagePresenter(&presenter);
}

INSTANTIATE_TEST_SUITE_P(Languages, OutOfMemoryMessages, ::testing::Values("en", "ko", "zh"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
