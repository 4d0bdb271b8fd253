// Shared main() of the test executables: a private home folder, a Qt
// application object and the process-wide numeric locale rule.
#include "engine/TextFormat.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#ifdef TEST_MAIN_GUI
#include "dialogs/OutOfMemoryGuard.h"
#include "dialogs/WindowFont.h"
#include "engine/MemoryReserve.h"
#include "resources/AppResources.h"

// The program's own application object: windows under test meet memory
// running out as the program does.
using TestApp = GuardedApplication;
#else
#include <QCoreApplication>
using TestApp = QCoreApplication;
#endif
#include <QDir>

int main(int argc, char** argv)
{
    // Settings, data folders and caches go to a throw-away home, never the user's.
    char tmpl[] = "/tmp/plova-test-home-XXXXXX";
    const char* home = mkdtemp(tmpl);
    if (home) {
        setenv("HOME", home, 1);
        setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (std::string(home) + "/.local/share").c_str(), 1);
        setenv("XDG_CACHE_HOME", (std::string(home) + "/.cache").c_str(), 1);
    }
#ifdef TEST_MAIN_GUI
    // Window tests send input through the X server: run alone, they use the
    // display, and fail without one.
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "xcb", 1);
#else
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif

    TestApp app(argc, argv);
#ifdef TEST_MAIN_GUI
    initAppResources();
    // As the program holds it once its window stands.
    memoryreserve::install();
    // Windows under test look as the program shows them.
    windowfont::useForApplication();
#endif
    engine::useCNumericLocale();
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    if (home)
        QDir(QString::fromLocal8Bit(home)).removeRecursively();
    return rc;
}
