/*
 * Caches the converted record behind a stale flag, which record() clears after converting.
 */
#include "profiles/EngineSettings.h"

SliceProfile& EngineSettings::editSliceProfile()
{
    // Set before the caller writes anything, so a reference kept past the next record() needs
    // markStale() after later changes.
    m_stale = true;
    return m_slice;
}

MachineProfile& EngineSettings::editMachineProfile()
{
    m_stale = true;
    return m_machine;
}

ConfigSettings& EngineSettings::record()
{
    if (m_stale) {
        m_converter.ConvertToConfig(&m_slice, &m_machine, &m_record);
        m_stale = false;
        ++m_conversions;
    }
    return m_record;
}

ConfigSettings& EngineSettings::recordWithStartEndCode()
{
    // record() runs first, as an argument, so the code blocks are built on converted fields.
    m_converter.GenerateStartEndCode(&m_slice, &m_machine, &record());
    m_stale = true;
    return m_record;
}

void EngineSettings::convert(const SliceProfile& slice, const MachineProfile& machine, ConfigSettings& record)
{
    // The conversion reads the profiles only; its signature predates const.
    ProfileToConfig().ConvertToConfig(const_cast<SliceProfile*>(&slice), const_cast<MachineProfile*>(&machine),
                                      &record);
}
