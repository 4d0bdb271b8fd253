// The profile work of every model switch and of every slice: reading the shipped
// files, saving the recent profile, and converting into engine settings with the
// start and end code.
#include "engine/ConfigSettings.h"
#include "profiles/MachineProfile.h"
#include "profiles/PathFinder.h"
#include "profiles/ProfileToConfig.h"
#include "profiles/SliceProfile.h"
#include "support/BenchSupport.h"

#include <QByteArray>
#include <QTemporaryDir>

namespace {

// Times three pieces of profile work on the KV520 files: loading them into new objects, saving one
// loaded profile, and converting loaded profiles into engine settings. Only the first has the
// loading inside its timed loop; the other two load once beforehand. Wherever files are loaded,
// the call that takes the path comes before the matching FromDefaultAll call, an order to keep.
// Paths are handed over as pointers into a QByteArray, so the array must live through the call
// that uses them.
QByteArray shipped(const char* name)
{
    return PathFinder::PathInApplicationOwnDirectory(QStringLiteral("profile/KV520/") + QLatin1String(name)).toUtf8();
}

// What the printer settings dialog does on a model switch.
void BM_ModelSwitchReads(benchmark::State& state)
{
    const QByteArray profilePath = shipped("profile_setting_value_PLA.ini");
    const QByteArray codePath = shipped("profile_start_end_code.ini");
    const QByteArray machinePath = shipped("machine_setting_value.ini");
    benchsupport::QuietStdout quiet;
    for (auto _ : state) {
        // New objects in each pass, so construction is timed and nothing carries over from the
        // pass before.
        SliceProfile profile;
        MachineProfile machine;
        bool ok = profile.SetProfileDataDefault(profilePath.constData());
        profile.SetSliceProfileFromDefaultAll();
        // Unlike &&, this form still runs the remaining loads after a failure, so a pass does the
        // same calls either way.
        ok &= machine.LoadStartEndDefaultCode(codePath.constData());
        ok &= machine.SetMachineDataDefault(machinePath.constData());
        machine.SetMachineProfileFromDefaultAll();
        if (!ok)
            state.SkipWithError("a shipped file did not load");
        benchmark::DoNotOptimize(profile);
    }
}
BENCHMARK(BM_ModelSwitchReads)->Unit(benchmark::kMicrosecond);

void BM_SaveRecentProfile(benchmark::State& state)
{
    QTemporaryDir dir;
    // Every pass saves to this one path, in a directory that is removed when the function returns.
    const QByteArray target = (dir.path() + QStringLiteral("/recent.ini")).toUtf8();
    SliceProfile profile;
    benchsupport::QuietStdout quiet;
    profile.SetProfileDataDefault(shipped("profile_setting_value_PLA.ini").constData());
    profile.SetSliceProfileFromDefaultAll();
    for (auto _ : state) {
        if (!profile.SaveSliceProfile(target.constData()))
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveRecentProfile)->Unit(benchmark::kMicrosecond);

// Before every slice: the conversion and the start/end code with header blocks.
void BM_ConvertAndStartCode(benchmark::State& state)
{
    SliceProfile profile;
    MachineProfile machine;
    {
        // Covers the loading only and ends before the timed loop.
        benchsupport::QuietStdout quiet;
        profile.SetProfileDataDefault(shipped("profile_setting_value_PLA.ini").constData());
        profile.SetSliceProfileFromDefaultAll();
        machine.LoadStartEndDefaultCode(shipped("profile_start_end_code.ini").constData());
        machine.SetMachineDataDefault(shipped("machine_setting_value.ini").constData());
        machine.SetMachineProfileFromDefaultAll();
        // Set after the loads, so that none of them can replace it.
        machine.model = QStringLiteral("KV520");
    }
    // Both objects live across iterations, so later passes write into settings already filled by
    // the one before.
    ProfileToConfig conv;
    ConfigSettings config;
    for (auto _ : state) {
        conv.ConvertToConfig(&profile, &machine, &config);
        // Runs second, on the config that the conversion has just filled.
        conv.GenerateStartEndCode(&profile, &machine, &config);
        benchmark::DoNotOptimize(config.startCode.data());
    }
}
BENCHMARK(BM_ConvertAndStartCode)->Unit(benchmark::kMicrosecond);

} // namespace

APP_BENCHMARK_MAIN();
