#include "engine/Geometry.h"

namespace {
constexpr double kPi = 3.141592653589793;
}

namespace ClipperLib {

int pointAngle(const IntPoint& p)
{
    // X is the first argument: 0 degrees points along +Y.
    double angle = std::atan2(double(p.X), double(p.Y)) / kPi * 180.0;
    if (angle < 0)
        angle += 360.0;
    return int(angle);
}

} // namespace ClipperLib

RotationMatrix2D::RotationMatrix2D(const ClipperLib::IntPoint& d)
{
    const double c = double(d.X);
    const double s = double(d.Y);
    const double l = std::sqrt(c * c + s * s);
    // No direction to turn: stay the identity rather than fill the matrix
    // with NaN, whose conversion to integer coordinates is undefined.
    if (l == 0)
        return;
    m00 = c / l;
    m01 = s / l;
    m10 = -(s / l);
    m11 = c / l;
}

RotationMatrix2D::RotationMatrix2D(double degrees)
{
    const double r = degrees / 180.0 * kPi;
    m00 = std::cos(r);
    m01 = -std::sin(r);
    m10 = std::sin(r);
    m11 = std::cos(r);
}
