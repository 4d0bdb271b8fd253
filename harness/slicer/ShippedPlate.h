#pragma once
// A plate sliced with the shipped profiles of one printer model, loaded the
// way the printer settings dialog loads them and converted into settings,
// with the processor on a headless window.
#include <QString>
#include <algorithm>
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

    // Adds a model and stands the plate in the middle of the bed, resting on
    // it, as the window places loaded models: the shipped machines print
    // where the models stand.
    void add(const Mesh& mesh)
    {
        plate.volumes.emplace_back();
        fill(plate.volumes.back(), mesh);
        standInTheMiddle();
    }

    void standInTheMiddle()
    {
        Point3 lo = plate.volumes.front().vertices.front().point, hi = lo;
        for (const zoltVolume& v : plate.volumes)
            for (const VolumeVertex& p : v.vertices) {
                lo = Point3(std::min(lo.x, p.point.x), std::min(lo.y, p.point.y), std::min(lo.z, p.point.z));
                hi = Point3(std::max(hi.x, p.point.x), std::max(hi.y, p.point.y), std::max(hi.z, p.point.z));
            }
        const bool centreIsZero = machine.machine_center_is_zero.value;
        const int32_t cx = centreIsZero ? 0 : machine.machine_width.value * 1000 / 2;
        const int32_t cy = centreIsZero ? 0 : machine.machine_depth.value * 1000 / 2;
        const Point3 back((lo.x + hi.x) / 2 - cx, (lo.y + hi.y) / 2 - cy, lo.z);
        for (zoltVolume& v : plate.volumes) {
            for (VolumeVertex& p : v.vertices)
                p.point -= back;
            v.min();
            v.max();
        }
        plate.updateDataChange();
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
        processor.beginRun();
        processor.setConfig(&config);
        plate.updateDataChange();
        return processor.processing(false);
    }
};

} // namespace fixtures
