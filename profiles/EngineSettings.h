#pragma once
// The slicing profile, the machine profile and the engine settings record
// converted from them, in one place. Whoever may change a profile takes it
// writable, which marks the record stale; the next read converts once.
#include "engine/ConfigSettings.h"
#include "profiles/MachineProfile.h"
#include "profiles/ProfileToConfig.h"
#include "profiles/SliceProfile.h"

class EngineSettings {
public:
    const SliceProfile& sliceProfile() const { return m_slice; }
    const MachineProfile& machineProfile() const { return m_machine; }
    // Writable profiles: the caller may change them, so the record is stale from here on.
    SliceProfile& editSliceProfile();
    MachineProfile& editMachineProfile();

    // For a change made through a profile reference taken earlier.
    void markStale() { m_stale = true; }
    bool isStale() const { return m_stale; }

    // The record of the current profiles, converted now if a profile may have
    // changed since the last conversion. Writable for the start/end code blocks.
    ConfigSettings& record();

    // The fresh record with its start/end code blocks rebuilt, to hand on at
    // once. The blocks also write the machine's heating blocks and may zero a
    // converted field, so later reads convert again.
    ConfigSettings& recordWithStartEndCode();

    ProfileToConfig& converter() { return m_converter; }
    // How many conversions this owner made (for checks of the caching).
    int conversions() const { return m_conversions; }

    // The conversion itself, for profiles the owner does not hold (a job's own
    // copies): writes the fields of `record` the profiles decide.
    static void convert(const SliceProfile& slice, const MachineProfile& machine, ConfigSettings& record);

private:
    SliceProfile m_slice;
    MachineProfile m_machine;
    ProfileToConfig m_converter;
    ConfigSettings m_record;
    bool m_stale = true;
    int m_conversions = 0;
};
