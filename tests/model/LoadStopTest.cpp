// Cancel reaches every stage of every reader. The load runs on a thread of
// its own, as the window runs it; the test holds it at a known point (a
// progress report or a label it sends), cancels from the test's thread and
// lets it go on. Counted, not timed: after the release the load reports no
// further step, sends no further label and reads no further byte of the
// file, and ends cancelled with no model.
#include "model/ModelIO.h"

#include "common/TestSupport.h"
#include "tests/model/StlFixtures.h"

#include <QObject>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <omp.h>
#include <string>
#include <thread>
#include <vector>

namespace load_stop {

using namespace stlfixture;

// Far beyond any load here on a busy machine; a load still running then
// has ignored the cancel for good.
constexpr auto kDeadline = std::chrono::minutes(5);
// The parallel weld's team, whatever the machine has.
constexpr int kWeldThreads = 4;

std::string numberText(double v)
{
    std::string s;
    engine::appendFixed(s, v, 3);
    return s;
}

// `cubes` separate cubes along x, eight corners and twelve triangles each.
std::vector<std::array<double, 3>> cubeCorners(int i)
{
    std::vector<std::array<double, 3>> out;
    for (int k = 0; k < 8; ++k)
        out.push_back({2.0 * i + (k & 1), double((k >> 1) & 1), double((k >> 2) & 1)});
    return out;
}

const int kCubeTriangles[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                   {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};

std::string objText(int cubes)
{
    std::string out;
    for (int i = 0; i < cubes; ++i) {
        for (const auto& p : cubeCorners(i))
            out += "v " + numberText(p[0]) + ' ' + numberText(p[1]) + ' ' + numberText(p[2]) + '\n';
        for (const auto& t : kCubeTriangles)
            out += "f " + std::to_string(8 * i + t[0] + 1) + ' ' + std::to_string(8 * i + t[1] + 1) + ' '
                + std::to_string(8 * i + t[2] + 1) + '\n';
    }
    return out;
}

std::string plyText(int cubes, bool binaryBody)
{
    std::string out = std::string("ply\nformat ") + (binaryBody ? "binary_little_endian" : "ascii")
        + " 1.0\nelement vertex " + std::to_string(8 * cubes)
        + "\nproperty float x\nproperty float y\nproperty float z\nelement face " + std::to_string(12 * cubes)
        + "\nproperty list uchar int vertex_indices\nend_header\n";
    for (int i = 0; i < cubes; ++i)
        for (const auto& p : cubeCorners(i)) {
            if (binaryBody) {
                for (double v : p)
                    binarystl::putFloat(out, float(v));
            } else {
                out += numberText(p[0]) + ' ' + numberText(p[1]) + ' ' + numberText(p[2]) + '\n';
            }
        }
    for (int i = 0; i < cubes; ++i)
        for (const auto& t : kCubeTriangles) {
            if (binaryBody) {
                out += char(3);
                for (int k : t)
                    binarystl::putU32(out, uint32_t(8 * i + k));
            } else {
                out += "3 " + std::to_string(8 * i + t[0]) + ' ' + std::to_string(8 * i + t[1]) + ' '
                    + std::to_string(8 * i + t[2]) + '\n';
            }
        }
    return out;
}

std::string amfText(int cubes)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<amf unit=\"millimeter\">\n"
                      "<object id=\"1\"><mesh><vertices>\n";
    for (int i = 0; i < cubes; ++i)
        for (const auto& p : cubeCorners(i))
            out += "<vertex><coordinates><x>" + numberText(p[0]) + "</x><y>" + numberText(p[1]) + "</y><z>"
                + numberText(p[2]) + "</z></coordinates></vertex>\n";
    out += "</vertices><volume>\n";
    for (int i = 0; i < cubes; ++i)
        for (const auto& t : kCubeTriangles)
            out += "<triangle><v1>" + std::to_string(8 * i + t[0]) + "</v1><v2>" + std::to_string(8 * i + t[1])
                + "</v2><v3>" + std::to_string(8 * i + t[2]) + "</v3></triangle>\n";
    out += "</volume></mesh></object>\n</amf>\n";
    return out;
}

// Where the load is held: a step of reading, the end of reading (the last
// step before the mesh is built), a label the load sends, or a look at the
// stop between the groups of the parallel weld.
enum class Point { Before, ReadingStep, ReadingEnd, Label, LinkingStep, WeldLook };

// Holds the weld's first look at the stop; counts the groups begun once the
// cancel has come.
class WeldWatch : public engine::StopWatcher {
public:
    WeldWatch(const ModelIO& io, std::function<void()> hold) : m_io(io), m_hold(std::move(hold)) {}
    void look(const char* stage, const char* place) override
    {
        if (std::string(stage) != "weld" || std::string(place) != "group" || m_looked.exchange(true))
            return;
        m_hold();
    }
    void began(const char*, const char*) override
    {
        if (m_io.cancelRequested)
            ++begunAfterCancel;
    }
    std::atomic<int> begunAfterCancel {0};

private:
    const ModelIO& m_io;
    std::function<void()> m_hold;
    std::atomic<bool> m_looked {false};
};

struct StopCase {
    const char* name;
    const char* file;
    std::string (*bytes)();
    Point at;
    const char* label = ""; // for Point::Label
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// What the load did, in order: "v<value>" for a step, "l<label>" for a label.
struct Seen {
    std::vector<std::string> events;
    size_t heldAfter = 0; // events up to and including the held one
    bool held = false;
};

class StopDuringLoad : public ::testing::TestWithParam<StopCase> {
protected:
    QTemporaryDir dir;
};

TEST_P(StopDuringLoad, CancelStopsTheStageAtItsNextCheck)
{
    const StopCase& c = GetParam();
    const QString path = dir.filePath(QString::fromLatin1(c.file));
    testsupport::writeFile(path, c.bytes());
    const std::string pathBytes = path.toUtf8().toStdString();

    ModelIO io;
    Seen seen;
    std::mutex lock;
    std::condition_variable change;
    bool waiting = false, released = false;
    // On the reading thread: at the chosen point it waits for the test.
    const auto hold = [&] {
        std::unique_lock<std::mutex> guard(lock);
        seen.held = true;
        seen.heldAfter = seen.events.size();
        waiting = true;
        change.notify_all();
        if (!change.wait_for(guard, kDeadline, [&] { return released; })) {
            std::fprintf(stderr, "the test never released the load\n");
            std::abort();
        }
    };
    bool linking = false;
    QObject::connect(
        &io, &ModelIO::fileCurrentLocate, &io,
        [&](int value) {
            bool now = false;
            {
                const std::lock_guard<std::mutex> guard(lock);
                seen.events.push_back("v" + std::to_string(value));
                if (!seen.held)
                    now = (c.at == Point::ReadingStep && value >= 20 && value < 60)
                        || (c.at == Point::ReadingEnd && value >= 80 && !linking)
                        || (c.at == Point::LinkingStep && linking && value > 80);
            }
            if (now)
                hold();
        },
        Qt::DirectConnection);
    QObject::connect(
        &io, &ModelIO::fileLoadingState, &io,
        [&](const QString& label) {
            bool now = false;
            {
                const std::lock_guard<std::mutex> guard(lock);
                seen.events.push_back("l" + label.toStdString());
                linking = linking || label == QLatin1String("Post Processing..");
                now = !seen.held && c.at == Point::Label && label == QLatin1String(c.label);
            }
            if (now)
                hold();
        },
        Qt::DirectConnection);

    WeldWatch weld(io, hold);
    if (c.at == Point::WeldLook)
        io.stopWatcher = &weld;
    long long readAtCancel = -1;
    if (c.at == Point::Before) {
        io.LoadCancel();
        readAtCancel = testsupport::bytesReadSoFar();
    }
    std::vector<zoltVolume> models;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    std::future<bool> load = std::async(std::launch::async, [&] {
        // The weld runs on all threads from four on, whatever the machine has.
        if (c.at == Point::WeldLook)
            omp_set_num_threads(kWeldThreads);
        return io.loadModel(pathBytes.c_str(), models);
    });
    if (c.at != Point::Before) {
        std::unique_lock<std::mutex> guard(lock);
        // The load may end before reaching the point: then the case is wrong.
        while (!waiting && load.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            change.wait_for(guard, std::chrono::milliseconds(50));
        if (waiting) {
            io.LoadCancel();
            readAtCancel = testsupport::bytesReadSoFar();
            released = true;
            change.notify_all();
        }
    }
    const auto cancelled = std::chrono::steady_clock::now();
    const bool ready = load.wait_for(kDeadline) == std::future_status::ready;
    // For the record only: what a check costs depends on the machine.
    const auto endMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - cancelled).count();
    if (!ready) {
        std::fprintf(stderr, "the load went on for minutes after the cancel\n");
        std::abort();
    }
    const long long readAfter = testsupport::bytesReadSoFar() - readAtCancel;
    const bool ok = load.get();
    const std::string err = ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();

    if (c.at != Point::Before) {
        ASSERT_TRUE(seen.held) << "the load never came to the point; it sent: " << seen.events.size() << " events";
    }
    EXPECT_FALSE(ok) << "the load went on to the end";
    EXPECT_TRUE(models.empty());
    EXPECT_EQ(io.failureReason(), "loading cancelled") << err;
    // Nothing after the held point: no step, no label. A load cancelled
    // before it began only says that it begins.
    size_t from = seen.heldAfter;
    if (c.at == Point::Before && !seen.events.empty() && seen.events[0] == "lFile Loading..")
        from = 1;
    std::string after;
    for (size_t i = from; i < seen.events.size(); ++i)
        after += seen.events[i] + ' ';
    EXPECT_EQ(seen.events.size(), from) << "after the cancel: " << after;
    // Reading /proc/self/io twice is all: less than one read of the file.
    EXPECT_LT(readAfter, 4096) << "bytes read after the cancel";
    // Each of the other threads may have begun one group on a look just
    // before the cancel; none begins another.
    EXPECT_LT(weld.begunAfterCancel.load(), kWeldThreads) << "groups welded after the cancel";
    std::printf("%s: the load ended %.2f ms after the cancel\n", c.name, endMs);
}

// Many separate cubes: enough steps to be held in the middle of reading.
constexpr int kCubes = 1200;
// Above two blocks of face linking.
constexpr int kLinkingCubes = 23000;

std::string binaryCubes() { return binary(cubeRow(kCubes)); }
std::string asciiCubes() { return ascii(cubeRow(kCubes)); }
std::string objCubes() { return objText(kCubes); }
std::string plyAsciiCubes() { return plyText(kCubes, false); }
std::string plyBinaryCubes() { return plyText(kCubes, true); }
std::string amfCubes() { return amfText(kCubes); }
std::string manyBinaryCubes() { return binary(cubeRow(kLinkingCubes)); }

INSTANTIATE_TEST_SUITE_P(
    Stages, StopDuringLoad,
    ::testing::Values(
        StopCase {"before_the_load", "cube.stl", binaryCubes, Point::Before},
        StopCase {"at_the_first_label", "cube.stl", binaryCubes, Point::Label, "File Loading.."},
        StopCase {"stl_binary_reading", "cube.stl", binaryCubes, Point::ReadingStep},
        StopCase {"stl_ascii_reading", "cube.stl", asciiCubes, Point::ReadingStep},
        StopCase {"obj_reading", "cube.obj", objCubes, Point::ReadingStep},
        StopCase {"ply_ascii_reading", "cube.ply", plyAsciiCubes, Point::ReadingStep},
        StopCase {"ply_binary_reading", "cube.ply", plyBinaryCubes, Point::ReadingStep},
        StopCase {"amf_reading", "cube.amf", amfCubes, Point::ReadingStep},
        StopCase {"stl_binary_read_before_the_build", "cube.stl", binaryCubes, Point::ReadingEnd},
        StopCase {"stl_ascii_read_before_the_build", "cube.stl", asciiCubes, Point::ReadingEnd},
        StopCase {"obj_read_before_the_build", "cube.obj", objCubes, Point::ReadingEnd},
        StopCase {"ply_read_before_the_build", "cube.ply", plyBinaryCubes, Point::ReadingEnd},
        StopCase {"amf_read_before_the_build", "cube.amf", amfCubes, Point::ReadingEnd},
        StopCase {"build_begun", "cube.stl", binaryCubes, Point::Label, "Post Processing.."},
        StopCase {"build_linking", "many.stl", manyBinaryCubes, Point::LinkingStep},
        StopCase {"stl_parallel_weld", "many.stl", manyBinaryCubes, Point::WeldLook}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

} // namespace load_stop
