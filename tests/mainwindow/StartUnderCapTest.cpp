// The program itself started under a cap on its address space, as a user's
// `ulimit -v` sets one: from a cap where a model can be loaded and sliced up,
// its window opens, Load opens the Open dialog and it ends with status 0 when
// asked to close; under a smaller one it says why and ends with status 1.
// Never a signal, never a hang: the GL library crashed or exited without a
// word under such caps before the start checked for the room it needs. Runs
// under a window manager or none.
#include "common/Shots.h"
#include "common/TestSupport.h"
#include "common/XMark.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

constexpr char kCannotStart[] = "the window cannot be made";

// The program's windows as the X server shows them.
class Display {
public:
    Display() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_pid = atom("_NET_WM_PID");
        m_protocols = atom("WM_PROTOCOLS");
        m_delete = atom("WM_DELETE_WINDOW");
        m_name = atom("_NET_WM_NAME");
        m_utf8 = atom("UTF8_STRING");
        m_ping = atom("_NET_WM_PING");
    }
    ~Display() { xcb_disconnect(m_connection); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool usable() const { return !xcb_connection_has_error(m_connection); }

    // Top-level windows of the process that are mapped and viewable, oldest
    // first: the root's children, or a window manager's frames' (its own
    // windows between them and the root).
    std::vector<xcb_window_t> shownWindowsOf(qint64 pid)
    {
        std::vector<xcb_window_t> shown;
        collectShown(m_root, uint32_t(pid), 3, shown);
        return shown;
    }

    // The close button of the window's frame.
    void close(xcb_window_t window)
    {
        windowinput::sendClientMessage(m_connection, window, m_protocols, m_delete, XCB_CURRENT_TIME);
        sync();
    }

    // Whether the program has answered two pings to the window, one after
    // the other: it has then handled every event the window had before
    // them, its first expose with them, and what it drew for them is on
    // the server. The first may be answered in the same turn of its event
    // loop that has yet to draw. `waiting` is called as the answer is
    // awaited, and ends the wait by returning false.
    bool answers(xcb_window_t window, const std::function<bool()>& waiting)
    {
        // The answer goes to the root's window manager, and to whoever watches
        // the root's own structure: with no window manager the test is one
        // while it waits, and maps and moves what the program asks meanwhile;
        // under one it watches beside it.
        if (!manageRoot(true) && !watchRoot())
            return false;
        bool answered = true;
        for (int round = 0; round < 2 && answered; ++round) {
            const uint32_t stamp = ++m_pings;
            windowinput::sendClientMessage(m_connection, window, m_protocols, m_ping, stamp);
            xcb_flush(m_connection);
            answered = false;
            while (!answered) {
                xcb_generic_event_t* event = xcb_poll_for_event(m_connection);
                if (!event) {
                    if (xcb_connection_has_error(m_connection) || !waiting())
                        break;
                    continue;
                }
                answered = isPong(event, stamp);
                grantRequest(event);
                std::free(event);
            }
        }
        // What was asked until the redirect went (its end is a round trip)
        // is in the queue, and still done.
        manageRoot(false);
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            grantRequest(event);
            std::free(event);
        }
        return answered;
    }

    // The window's title.
    QString title(xcb_window_t window)
    {
        xcb_get_property_reply_t* name = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_name, m_utf8, 0, 256), nullptr);
        QString text;
        if (name)
            text = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name)),
                                     xcb_get_property_value_length(name));
        std::free(name);
        return text;
    }

    // A left click at `fromRight`, `fromBottom` pixels from the window's
    // lower right corner: the message's buttons keep no keys and sit there at
    // a fixed size.
    void click(xcb_window_t window, int fromRight, int fromBottom)
    {
        const QRect at = geometry(window);
        if (at.isValid())
            windowinput::clickThroughXServer(m_connection, at.right() + 1 - fromRight, at.bottom() + 1 - fromBottom);
    }

    // A left click at `x`, `y` in the window, where the pointer goes.
    void clickAt(xcb_window_t window, int x, int y)
    {
        const QRect at = geometry(window);
        if (at.isValid())
            windowinput::clickThroughXServer(m_connection, at.left() + x, at.top() + y);
    }

private:
    void collectShown(xcb_window_t parent, uint32_t pid, int depth, std::vector<xcb_window_t>& shown)
    {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr);
        if (!tree)
            return;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!viewable)
                continue;
            xcb_get_property_reply_t* owner = xcb_get_property_reply(
                m_connection, xcb_get_property(m_connection, 0, children[i], m_pid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            const bool hasOwner = owner && xcb_get_property_value_length(owner) == 4;
            if (hasOwner && *static_cast<const uint32_t*>(xcb_get_property_value(owner)) == pid)
                shown.push_back(children[i]);
            std::free(owner);
            if (!hasOwner && depth > 1)
                collectShown(children[i], pid, depth - 1, shown);
        }
        std::free(tree);
    }

    // Sees what is sent to the root as its structure's news (the answer to a
    // ping is), beside a window manager.
    bool watchRoot()
    {
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_generic_error_t* error = xcb_request_check(
            m_connection, xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, &mask));
        std::free(error);
        return !error;
    }

    // Holds the root's redirect (a window manager's) or gives it up.
    bool manageRoot(bool manage)
    {
        const uint32_t mask =
            manage ? XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT : XCB_EVENT_MASK_NO_EVENT;
        xcb_generic_error_t* error = xcb_request_check(
            m_connection, xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, &mask));
        std::free(error);
        return !error;
    }

    bool isPong(const xcb_generic_event_t* event, uint32_t stamp) const
    {
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
        return message->type == m_protocols && message->data.data32[0] == m_ping && message->data.data32[1] == stamp;
    }

    // What the program asked while the test held the redirect, done as asked.
    void grantRequest(const xcb_generic_event_t* event)
    {
        switch (event->response_type & 0x7f) {
        case XCB_MAP_REQUEST:
            xcb_map_window(m_connection, reinterpret_cast<const xcb_map_request_event_t*>(event)->window);
            break;
        case XCB_CONFIGURE_REQUEST: {
            const auto* asked = reinterpret_cast<const xcb_configure_request_event_t*>(event);
            const uint16_t fields[] = {XCB_CONFIG_WINDOW_X, XCB_CONFIG_WINDOW_Y, XCB_CONFIG_WINDOW_WIDTH,
                                       XCB_CONFIG_WINDOW_HEIGHT, XCB_CONFIG_WINDOW_BORDER_WIDTH,
                                       XCB_CONFIG_WINDOW_SIBLING, XCB_CONFIG_WINDOW_STACK_MODE};
            const uint32_t given[] = {uint32_t(asked->x), uint32_t(asked->y), asked->width, asked->height,
                                      asked->border_width, asked->sibling, asked->stack_mode};
            uint32_t values[7];
            int count = 0;
            for (int i = 0; i < 7; ++i)
                if (asked->value_mask & fields[i])
                    values[count++] = given[i];
            xcb_configure_window(m_connection, asked->window, asked->value_mask & 0x7f, values);
            break;
        }
        case XCB_CIRCULATE_REQUEST: {
            const auto* asked = reinterpret_cast<const xcb_circulate_request_event_t*>(event);
            xcb_circulate_window(m_connection, asked->place, asked->window);
            break;
        }
        default:
            return;
        }
        xcb_flush(m_connection);
    }

    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    // Where the window stands on the screen, inside a window manager's frame or not.
    QRect geometry(xcb_window_t window)
    {
        xcb_get_geometry_reply_t* size =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
        const QRect at = size && place ? QRect(place->dst_x, place->dst_y, size->width, size->height) : QRect();
        std::free(size);
        std::free(place);
        return at;
    }

    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pid = 0, m_protocols = 0, m_delete = 0, m_name = 0, m_utf8 = 0, m_ping = 0;
    uint32_t m_pings = 0;
};

// The fonts as the system has them, with the cache a scan under the cap
// writes kept in `folder`: a scan that runs out of memory part-way writes a
// folder's cache empty, and the system's would lose those fonts for every
// later program.
QString privateFontCache(const QString& folder)
{
    const QString system = qEnvironmentVariableIsSet("FONTCONFIG_FILE") ? qEnvironmentVariable("FONTCONFIG_FILE")
                                                                         : QStringLiteral("/etc/fonts/fonts.conf");
    const QString path = folder + "/fonts.conf";
    QFile conf(path);
    if (!conf.open(QIODevice::WriteOnly))
        return {};
    // The first cache folder listed is the one written.
    conf.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                              "<fontconfig>\n  <cachedir>%1/cache</cachedir>\n"
                              "  <include ignore_missing=\"no\">%2</include>\n</fontconfig>\n")
                   .arg(folder, system)
                   .toUtf8());
    return conf.flush() ? path : QString();
}

// The middle of the message's buttons (70 by 30, the last 10 pixels from
// the corner): OK alone, or Yes left of No.
constexpr int kOkFromRight = 45;
constexpr int kYesFromRight = 121;
constexpr int kButtonFromBottom = 25;

// How one start of the program ended.
struct Start {
    bool ended = false;
    QProcess::ExitStatus status = QProcess::NormalExit;
    int code = -1;
    bool opened = false;  // its main window was shown
    bool told = false;    // its message on standard error
    bool boxShown = false; // the message in a box too
    bool blackShown = false; // a window or box drawn black
    bool loadClicked = false;
    QString afterLoad; // the title of the window the Load click opened
    QByteArray err;
    std::string said() const { return err.right(2000).toStdString(); }
};

// Whether the window shows nothing but black, as one the X server could not
// draw under the cap does.
bool allBlack(xcb_window_t window)
{
    const QImage picture = QGuiApplication::primaryScreen()->grabWindow(window).toImage();
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4)
            if (qGray(picture.pixel(x, y)) > 8)
                return false;
    return !picture.isNull();
}

// The middle of the Load button, from the window's upper left corner: the
// left column's first button, 70 pixels high, below the menu bar, a margin
// of 12 pixels, the 60-pixel logo and a gap of 10.
constexpr int kLoadX = 50;
constexpr int kLoadY = 140;
// The Open dialog's title, in each language.
QString openTitle(const char* language)
{
    if (std::strcmp(language, "ko") == 0)
        return QStringLiteral("3D 모델 열기");
    if (std::strcmp(language, "zh") == 0)
        return QStringLiteral("打开三维模型");
    return QStringLiteral("Open 3D model");
}

// Starts the program under a cap of `capKiB` (0: none), first in
// `language`, and plays the user: a message is answered, the window is
// closed through its frame and the question before closing answered Yes.
// `shot` names the picture of the screen once a window has been shown.
// With `clickLoad`, Load is clicked once the window stands, and what it
// opened is noted and closed.
Start startProgram(qint64 capKiB, const char* language, const QString& shot, const QStringList& moreEnv = {},
                   bool clickLoad = false)
{
    Start start;
    Display display;
    QTemporaryDir home;
    const QString fonts = home.isValid() ? privateFontCache(home.path()) : QString();
    if (!display.usable() || fonts.isEmpty()) {
        ADD_FAILURE() << "no X server or no temporary folder";
        return start;
    }
    {
        QSettings store(home.filePath("config/Tarven/PLOVA Vorezov.conf"), QSettings::IniFormat);
        store.setValue("lang", language);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("share"));
    env.insert("XDG_CACHE_HOME", home.filePath("cache"));
    env.insert("FONTCONFIG_FILE", fonts);
    for (const QString& entry : moreEnv)
        env.insert(entry.section('=', 0, 0), entry.section('=', 1));
    QProcess program;
    program.setProcessEnvironment(env);
    // exec keeps the shell's process: the windows carry the program's pid.
    // No core file is left behind where a start crashes.
    const QString limit = QStringLiteral("ulimit -c 0 && ")
        + (capKiB ? QStringLiteral("ulimit -v %1 && ").arg(capKiB) : QString());
    program.start("/bin/sh", {"-c", limit + "exec \"$0\"", testsupport::binDir() + "/PlovaVorezov"});
    if (!program.waitForStarted(60000)) {
        ADD_FAILURE() << "the program did not start";
        return start;
    }
    const qint64 pid = program.processId();

    xcb_window_t window = 0; // the main window, once it is shown
    bool shotTaken = false;
    bool okNext = false;
    QElapsedTimer clock, sinceAsked, shownFor;
    clock.start();
    // Only ends a hang: a start takes seconds, a loaded machine's much longer.
    while (program.state() != QProcess::NotRunning && clock.elapsed() < 240000) {
        program.waitForFinished(50);
        start.err += program.readAllStandardError();
        start.told = start.told || start.err.contains(kCannotStart);
        const std::vector<xcb_window_t> shown = display.shownWindowsOf(pid);
        if (shown.empty()) {
            shownFor.invalidate();
            continue;
        }
        if (!shownFor.isValid())
            shownFor.start();
        if (!start.told && !window)
            window = shown.front();
        if (shownFor.elapsed() < 1000 || (sinceAsked.isValid() && sinceAsked.elapsed() < 1000))
            continue;
        // A message over the window (the question before closing, or the
        // start's message) is answered as a user does, with its button; the
        // window itself is asked to close by its frame's close button.
        xcb_window_t other = 0;
        for (xcb_window_t w : shown)
            if (w != window)
                other = w;
        // Looked at once the program has drawn it, however long its first
        // frame takes on a loaded machine: black then, it stays black.
        const xcb_window_t front = other ? other : window;
        // A window gone meanwhile answers nothing: the wait ends with it.
        const bool drawn = display.answers(front, [&] {
            program.waitForFinished(50);
            start.err += program.readAllStandardError();
            const std::vector<xcb_window_t> now = display.shownWindowsOf(pid);
            return program.state() != QProcess::NotRunning && clock.elapsed() < 240000
                && std::find(now.begin(), now.end(), front) != now.end();
        });
        start.told = start.told || start.err.contains(kCannotStart);
        // A window it opened meanwhile (the Load click's) is looked at next, drawn too.
        if (!drawn || display.shownWindowsOf(pid) != shown)
            continue;
        // As the user sees it.
        if (!shotTaken)
            shotTaken = testsupport::saveShot(QGuiApplication::primaryScreen()->grabWindow(0), shot, "mainwindow");
        start.blackShown = start.blackShown || allBlack(front);
        if (other && start.loadClicked && start.afterLoad.isNull()) {
            // What the Load click opened: the Open dialog is closed by its
            // frame, a message is answered with OK.
            start.afterLoad = display.title(other);
            if (start.afterLoad == openTitle(language)) {
                display.close(other);
                sinceAsked.start();
                continue;
            }
            okNext = true;
        }
        if (!other && clickLoad && !start.told && !start.loadClicked) {
            testsupport::saveShot(QGuiApplication::primaryScreen()->grabWindow(window), shot + "-before-load",
                                  "mainwindow");
            display.clickAt(window, kLoadX, kLoadY);
            start.loadClicked = true;
            sinceAsked.start();
            continue;
        }
        if (other) {
            // OK of a message, else Yes of the question before closing, in turns.
            const bool ok = start.told || okNext;
            display.click(other, ok ? kOkFromRight : kYesFromRight, kButtonFromBottom);
            okNext = !ok;
            start.boxShown = start.boxShown || start.told;
        } else {
            display.close(window);
        }
        sinceAsked.start();
    }
    start.ended = program.state() == QProcess::NotRunning || program.waitForFinished(1000);
    if (!start.ended) {
        program.kill();
        program.waitForFinished(10000);
    }
    start.err += program.readAllStandardError();
    start.told = start.told || start.err.contains(kCannotStart);
    start.status = program.exitStatus();
    start.code = program.exitCode();
    start.opened = window != 0;
    return start;
}

// Caps in MB as the cap probe counts them (bench/mainwindow/smallest-cap.sh):
// the smallest under which the start opens the window and a 100,000-triangle
// model is loaded and sliced by clicks was 1,190 MB. From 10 MB above it the
// window opens; from 10 MB below it down the start refuses; between, either.
constexpr double kOpensFromMB = 1200;
constexpr double kRefusedBelowMB = 1180;

// Whole MB: a row's cap in MB is set in whole KiB, a part of one below it.
double megabytes(qint64 capKiB)
{
    return std::round(double(capKiB) * 1024 / 1e6);
}

// The outcome the cap asks for: the window opens, is drawn (not black), Load
// opens the Open dialog and the program ends with status 0 when closed; or
// the start says why and ends with status 1.
void expectOutcome(const Start& start, qint64 capKiB, const char* language)
{
    const double capMB = megabytes(capKiB);
    ASSERT_TRUE(start.ended) << capMB << " MB: the program hangs\n" << start.said();
    ASSERT_EQ(start.status, QProcess::NormalExit) << capMB << " MB: ended by a signal\n" << start.said();
    EXPECT_FALSE(start.blackShown) << capMB << " MB: a black window or box\n" << start.said();
    const bool mustOpen = capMB >= kOpensFromMB;
    const bool mustRefuse = capMB < kRefusedBelowMB;
    if (mustRefuse || (!mustOpen && start.told)) {
        EXPECT_TRUE(start.told) << capMB << " MB: not refused\n" << start.said();
        EXPECT_EQ(start.code, 1) << capMB << " MB\n" << start.said();
        return;
    }
    EXPECT_FALSE(start.told) << capMB << " MB: refused\n" << start.said();
    EXPECT_EQ(start.code, 0) << capMB << " MB: ended without its message\n" << start.said();
    EXPECT_TRUE(start.opened) << capMB << " MB: ended without a window\n" << start.said();
    ASSERT_TRUE(start.loadClicked) << capMB << " MB\n" << start.said();
    EXPECT_EQ(start.afterLoad, openTitle(language)) << capMB << " MB: Load did not open the Open dialog\n"
                                                    << start.said();
}

struct CapCase {
    int capMiB;
    int run;
    const char* language;
    bool tooSmall; // not even the GL library fits: told in a box as well
};

class StartUnderCap : public ::testing::TestWithParam<CapCase> {};

TEST_P(StartUnderCap, OpensAboveTheEdgeRefusesBelowIt)
{
    const CapCase c = GetParam();
    const qint64 capKiB = qint64(c.capMiB) << 10;
    const Start start = startProgram(capKiB, c.language,
                                     QStringLiteral("start-cap%1-%2-%3").arg(c.capMiB).arg(c.language).arg(c.run), {},
                                     true);
    expectOutcome(start, capKiB, c.language);
    if (c.tooSmall) {
        EXPECT_TRUE(start.told && start.boxShown) << start.said();
        EXPECT_FALSE(start.opened);
    }
}

// Caps where the window cannot be made at all, where the GL library failed
// while it was made, and where it opens: three runs in English and in
// Chinese, one in Korean. Where nothing fits, the box is asked for in
// English: a CJK face no longer fits on some machines, and is then told on
// standard error.
std::vector<CapCase> capCases()
{
    std::vector<CapCase> cases = {{512, 1, "en", true}, {512, 2, "en", true}, {512, 3, "ko", false},
                                  {1024, 1, "en", false}, {1024, 2, "zh", false}};
    for (int capMiB : {1536, 2048, 2560, 3072, 3584}) {
        for (int run = 1; run <= 3; ++run)
            for (const char* language : {"en", "zh"})
                cases.push_back({capMiB, run, language, false});
        cases.push_back({capMiB, 1, "ko", false});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Caps, StartUnderCap, ::testing::ValuesIn(capCases()), [](const ::testing::TestParamInfo<CapCase>& info) {
    return "cap" + std::to_string(info.param.capMiB) + "_" + info.param.language + std::to_string(info.param.run);
});

} // namespace

namespace {

// Caps near the smallest a start needs, in MB as the cap probe counts
// them: below the edge the start says why, above it the window opens, is
// drawn and answers, and its Load click opens the Open dialog (under caps
// from 1,125 to 1,160 MB a window once opened whose Load found no room).
class StartNearTheEdge : public ::testing::TestWithParam<int> {};

TEST_P(StartNearTheEdge, OpensAboveTheEdgeRefusesBelowIt)
{
    const int capMB = GetParam();
    const qint64 capKiB = qint64(capMB) * 1000000 / 1024;
    const Start start = startProgram(capKiB, "en", QStringLiteral("start-edge-%1MB").arg(capMB), {}, true);
    expectOutcome(start, capKiB, "en");
}

std::vector<int> edgeCaps()
{
    std::vector<int> caps;
    for (int capMB = 880; capMB <= 1000; capMB += 10)
        caps.push_back(capMB);
    // Where the window opened but could not load.
    for (int capMB = 1120; capMB <= 1200; capMB += 5)
        caps.push_back(capMB);
    caps.push_back(1250);
    caps.push_back(1300);
    return caps;
}

INSTANTIATE_TEST_SUITE_P(Caps, StartNearTheEdge, ::testing::ValuesIn(edgeCaps()),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "MB"; });

// A GL library that crashes while the window is made: the start ends by the
// signal, as any crash does, so the status and a core show it; no line
// guesses a cause the program does not know.
TEST(StartCrashes, EndsByTheSignal)
{
    const Start start = startProgram(0, "en", QStringLiteral("start-crashes"),
                                     {QStringLiteral("LD_PRELOAD=") + QStringLiteral(GL_CRASH_LIBRARY)});
    ASSERT_TRUE(start.ended) << "the program hangs\n" << start.said();
    EXPECT_EQ(start.status, QProcess::CrashExit) << "status " << start.code << "\n" << start.said();
    EXPECT_EQ(start.code, SIGSEGV) << start.said();
    EXPECT_FALSE(start.told) << start.said();
}

} // namespace
