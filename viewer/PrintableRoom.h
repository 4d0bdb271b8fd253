#pragma once
// The room the machine leaves a model once the skirt or the raft has its
// share, and the box test against it. No view: the window's printable-area
// check and the slicing benchmark refuse the same plates.
#include <QVector3D>

class ConfigSettings;
class MachineProfile;

namespace placement {

// Room the skirt or the raft needs around a model (mm), and under it.
bool hasRaft(const ConfigSettings& s);
double xyMargin(const ConfigSettings& s);
double zMargin(const ConfigSettings& s);

// Millimetres: the plate from 0 to width and from 0 to depth, upward from 0.
struct PrintableRoom {
    double margin;    // each side in X and Y
    double topMargin; // below the machine's height
    double width, depth, height;
};
PrintableRoom printableRoom(const ConfigSettings& settings, const MachineProfile& machine);

// The box (mm) lies inside the room, give or take a ten-thousandth of a millimetre.
bool boxInsideRoom(const QVector3D& lo, const QVector3D& hi, const PrintableRoom& room);

} // namespace placement
