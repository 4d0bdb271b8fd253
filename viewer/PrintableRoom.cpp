/*
 * Turns the raft settings, or without a raft the skirt settings, from micrometres into millimetre
 * margins, joins them with the machine's size and tests a model's box against the result.
 */
#include "viewer/PrintableRoom.h"

#include "engine/ConfigSettings.h"
#include "profiles/MachineProfile.h"

#include <cmath>
#include <cstdint>

namespace placement {

bool hasRaft(const ConfigSettings& s)
{
    return s.raftBaseThickness > 0 && s.raftInterfaceThickness > 0;
}

double xyMargin(const ConfigSettings& s)
{
    if (hasRaft(s))
        return std::sqrt(2.0) * 0.001 * (s.raftMargin + 0.5 * s.raftBaseLinewidth);
    // Two skirt lines of 400 at a distance of 3000 make 3800, a margin of about 5.37 mm.
    const int32_t skirt = s.skirtLineCount * s.layer0extrusionWidth + s.skirtDistance;
    return std::sqrt(2.0) * 0.001 * skirt;
}

double zMargin(const ConfigSettings& s)
{
    if (!hasRaft(s))
        return 0.0;
    const int32_t sum = s.raftBaseThickness + s.raftInterfaceThickness + s.raftSurfaceThickness * s.raftSurfaceLayers
        + s.raftAirGap + 100;
    return 0.001 * sum;
}

PrintableRoom printableRoom(const ConfigSettings& settings, const MachineProfile& machine)
{
    return {xyMargin(settings), zMargin(settings), double(machine.machine_width.value),
            double(machine.machine_depth.value), double(machine.machine_height.value)};
}

bool boxInsideRoom(const QVector3D& lo, const QVector3D& hi, const PrintableRoom& room)
{
    const double m = room.margin, z = room.topMargin, t = 0.0001;
    // The top margin lowers the ceiling while the floor stays at 0: height 200 with a top margin
    // of 1.2 admits boxes up to 198.8.
    return !(double(lo.x()) < m - t || double(lo.y()) < m - t || double(lo.z()) < -t
             || double(hi.x()) > room.width - m + t || double(hi.y()) > room.depth - m + t
             || double(hi.z()) > room.height - z + t);
}

} // namespace placement
