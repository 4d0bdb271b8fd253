// A model of two million triangles loaded right after the "cannot connect to
// the printer" message was closed, in the real window with the real message
// dialog. The sanitizer build runs the sequence many times
// (PLOVA_LOAD_REPEAT); the plain suite once.
#include "WindowFixture.h"
#include "common/BinaryStl.h"
#include "harness/common/FormPart.h"
#include "harness/common/TestNet.h"
#include "printers/NetworkInterfaceSource.h"
#include "printers/PrinterData.h"
#include "viewer/VboVolume.h"

#include <QApplication>
#include <QTest>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>

using namespace windowtest;

namespace {

// The machine's network as the checks see it: one interface up in this
// process's loopback block.
class LoopbackNetwork : public NetworkInterfaceSource {
public:
    QList<NetworkInterfaceRecord> interfaces() const override
    {
        NetworkInterfaceRecord nic;
        nic.name = QStringLiteral("test0");
        nic.up = nic.running = true;
        nic.entries.append({QHostAddress(testnet::address(1)), QHostAddress(testnet::address(255))});
        return {nic};
    }
};

// A closed cube of `edge` mm, each side cut into n x n squares of two
// triangles: 12 n^2 triangles, written as binary STL.
bool writeTiledCube(const QString& path, int n, float edge)
{
    std::ofstream out(QFile::encodeName(path).constData(), std::ios::binary);
    const std::string header = binarystl::start(uint32_t(12) * uint32_t(n) * uint32_t(n));
    out.write(header.data(), std::streamsize(header.size()));
    std::string record;
    const float step = edge / float(n);
    // Each side: a fixed axis and its value, and the two axes it spans, ordered for an outward normal.
    struct Side {
        int fixed;
        float at;
        int u, v;
    };
    const Side sides[] = {{2, 0, 1, 0}, {2, edge, 0, 1}, {1, 0, 0, 2}, {1, edge, 2, 0}, {0, 0, 2, 1}, {0, edge, 1, 2}};
    for (const Side& s : sides) {
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                auto corner = [&](int di, int dj) {
                    std::array<float, 3> p{};
                    p[size_t(s.fixed)] = s.at;
                    p[size_t(s.u)] = float(i + di) * step;
                    p[size_t(s.v)] = float(j + dj) * step;
                    return p;
                };
                const std::array<float, 3> quad[4] = {corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1)};
                for (const auto& tri : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
                    record.clear();
                    binarystl::append(record, quad[tri[0]], quad[tri[1]], quad[tri[2]]);
                    out.write(record.data(), std::streamsize(record.size()));
                }
            }
        }
    }
    out.close();
    return bool(out);
}

int repeats()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("PLOVA_LOAD_REPEAT", &ok);
    return ok && n > 0 ? n : 1;
}

class BigLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings s(QStringLiteral("Tarven"), QStringLiteral("PLOVA Vorezov"));
        s.clear();
        s.sync();
        testing::internal::CaptureStdout();
        window = std::make_unique<morvaP>();
        testing::internal::GetCapturedStdout();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 60000));
        window->setInterfaceSource(&network);
        // Nothing listens there: the connection is refused at once.
        printer.connectionType = QStringLiteral("Network");
        printer.printerName = QStringLiteral("Desk");
        printer.ip = testnet::address(77);
        printer.model = window->modelSetting();
        window->setPrinterData(&printer);
        part<QTextBrowser>(*window, "printerName")->setText(printer.printerName);
    }
    void TearDown() override
    {
        if (window)
            window->setPrinterData(nullptr);
        window.reset();
    }
    // Runs `command`, which must show the unreachable-printer message, and closes it with OK.
    void closeUnreachableMessage(const std::function<void()>& command)
    {
        QString shown;
        onNextModal([&shown](QWidget* modal) {
            for (QLabel* label : modal->findChildren<QLabel*>())
                shown += label->text() + "\n";
            auto* ok = modal->findChild<QPushButton*>(QStringLiteral("buttonOK"));
            ASSERT_NE(ok, nullptr);
            EXPECT_TRUE(ok->isVisible());
            QTimer::singleShot(0, ok, &QPushButton::click);
        });
        testing::internal::CaptureStdout();
        command();
        // The page command tries the port beside the window: its message follows the answer.
        // Only a hang guard: the port's second and the message's close are all it waits for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty() && !QApplication::activeModalWidget(); }, 180000));
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(shown.contains(QStringLiteral("Cannot connect to the printer"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(printer.ip)) << shown.toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

    QTemporaryDir dir;
    LoopbackNetwork network;
    PrinterData printer;
    std::unique_ptr<morvaP> window;
};

TEST_F(BigLoad, TwoMillionTrianglesRightAfterTheUnreachablePrinterMessage)
{
    const QString big = dir.filePath("big.stl");
    const int n = 408; // 12 * 408^2 = 1,997,568 triangles
    ASSERT_TRUE(writeTiledCube(big, n, 100.0f));
    const QString small = dir.filePath("small.stl");
    ASSERT_TRUE(writeTiledCube(small, 2, 10.0f));

    const int rounds = repeats();
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        window->DeleteVolume_All();
        if (round % 2 == 0) {
            // Web monitoring of the selected printer.
            closeUnreachableMessage([this] { window->viewBrowser(); });
        } else {
            // A print of a small model.
            testing::internal::CaptureStdout();
            ASSERT_TRUE(window->loadModelFile(small));
            testing::internal::GetCapturedStdout();
            changeJob(*window, [&](morvaP::JobState& job) { job.file = small; });
            closeUnreachableMessage([this] { window->startPrint(); });
            window->DeleteVolume_All();
        }
        testing::internal::CaptureStdout();
        const bool loaded = window->loadModelFile(big);
        const std::string output = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(loaded) << output;
        changeJob(*window, [&](morvaP::JobState& job) { job.file = big; });
        ASSERT_EQ(window->plate().volumes.size(), 1u);
        const zoltVolume& model = window->plate().volumes.front();
        EXPECT_EQ(model.faces.size(), size_t(12) * n * n);
        EXPECT_FALSE(model.vbo->isOutOfRange());
        QTest::qWait(20);
        const size_t timing = output.rfind("model loading time");
        std::printf("round %d: %s", round + 1, timing == std::string::npos ? "\n" : output.substr(timing).c_str());
        std::fflush(stdout);
    }
}

} // namespace
