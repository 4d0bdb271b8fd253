#pragma once
// A plate sliced with the shipped profiles of one printer model, loaded the
// way the printer settings dialog loads them and converted into settings,
// with the processor on a headless window.
#include <QString>
#include <cstdio>

#include "HeadlessWindow.h"
#include "PlateFixtures.h"
#include "engine/ConfigSettings.h"
#include "profiles/MachineProfile.h"
#include "profiles/PathFinder.h"
#include "profiles/ProfileToConfig.h"
#include "profiles/SliceProfile.h"
#include "slicer/ZOLTfffProcessor.h"
#include "slicer/zoltDataStorage.h"

namespace fixtures {

class ShippedPlate {
public:
    SliceProfile profile;
    MachineProfile machine;
    ConfigSettings config;
    zoltDataStorage plate;
    ZOLTfffProcessor processor;
    HeadlessWindow window;
    bool loaded = false; // both shipped files were found and read

    explicit ShippedPlate(const QString& model, const char* material = "PLA")
    {
        const QString folder = PathFinder::PathInApplicationOwnDirectory("profile/" + model);
        const QByteArray profilePath = (folder + "/profile_setting_value_" + material + ".ini").toUtf8();
        const QByteArray machinePath = (folder + "/machine_setting_value.ini").toUtf8();
        machine.model = model;
        loaded = profile.SetProfileDataDefault(profilePath.constData()) &&
                 machine.SetMachineDataDefault(machinePath.constData());
        if (!loaded)
            std::fprintf(stderr, "shipped profiles of %s not found in %s\n", qPrintable(model), qPrintable(folder));
        profile.SetSliceProfileFromDefaultAll();
        machine.SetMachineProfileFromDefaultAll();
        window.model = model;
        processor.storage = &plate;
        processor.window = &window;
    }

    void add(const Mesh& mesh)
    {
        plate.volumes.emplace_back();
        fill(plate.volumes.back(), mesh);
    }

    // Adhesion raft or none, support everywhere or none, into config.
    void convert(bool raft, bool support)
    {
        profile.platform_adhesion.value = raft ? 2 : 0;
        profile.support.value = support ? 2 : 0;
        ProfileToConfig().ConvertToConfig(&profile, &machine, &config);
        window.adhesion = profile.platform_adhesion.value;
    }

    // What the window does before writing: settings, bounds, the stages.
    bool prepare()
    {
        processor.setConfig(&config);
        plate.updateDataChange();
        return processor.processing(false);
    }
};

} // namespace fixtures
