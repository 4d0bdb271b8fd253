#pragma once
// Point types of the engine. Integer geometry is micrometres in 64-bit
// arithmetic; every float-to-int conversion and integer division truncates
// toward zero, because clean-up, combing and bridge angles depend on it.
#include <cmath>
#include <cstdint>

#include "clipper.hpp"

// The operations live in Clipper's namespace so that argument-dependent lookup
// finds them for IntPoint from any namespace.
namespace ClipperLib {

inline IntPoint operator-(const IntPoint& a, const IntPoint& b) { return IntPoint(a.X - b.X, a.Y - b.Y); }
inline IntPoint operator+(const IntPoint& a, const IntPoint& b) { return IntPoint(a.X + b.X, a.Y + b.Y); }
inline IntPoint operator*(const IntPoint& p, int32_t k)
{
    return IntPoint(p.X * int64_t(k), p.Y * int64_t(k));
}
inline IntPoint operator/(const IntPoint& p, int32_t k)
{
    return IntPoint(p.X / int64_t(k), p.Y / int64_t(k));
}

inline int64_t dotProduct(const IntPoint& a, const IntPoint& b) { return a.X * b.X + a.Y * b.Y; }
inline int64_t pointLengthSquared(const IntPoint& p) { return p.X * p.X + p.Y * p.Y; }
inline int64_t pointLength(const IntPoint& p)
{
    return int64_t(std::sqrt(double(pointLengthSquared(p))));
}
// Single precision on purpose: ordering code compares these as floats.
inline float pointLengthSquaredF(const IntPoint& p)
{
    const float x = float(p.X);
    const float y = float(p.Y);
    return x * x + y * y;
}
inline double pointLengthMM(const IntPoint& p)
{
    const double x = double(p.X) / 1000.0;
    const double y = double(p.Y) / 1000.0;
    return std::sqrt(x * x + y * y);
}
// The box test first keeps the squared comparison to short vectors only.
inline bool isShorterThan(const IntPoint& p, int32_t len)
{
    const int64_t l = len;
    if (p.X > l || p.X < -l || p.Y > l || p.Y < -l)
        return false;
    return pointLengthSquared(p) <= l * l;
}
inline IntPoint perpendicularLeft(const IntPoint& p) { return IntPoint(-p.Y, p.X); }
// Divides by the truncated length, so short oblique vectors come out slightly
// longer than len; clean-up relies on this exact result.
inline IntPoint scaledToLength(const IntPoint& p, int32_t len)
{
    const int64_t l = pointLength(p);
    if (l < 1)
        return IntPoint(len, 0);
    return IntPoint(p.X * int64_t(len) / l, p.Y * int64_t(len) / l);
}
// Whole degrees 0..359, 0 along +Y growing toward +X.
int pointAngle(const IntPoint& p);

} // namespace ClipperLib

class Point3 {
public:
    int32_t x = 0, y = 0, z = 0;

    Point3() = default;
    Point3(int32_t _x, int32_t _y, int32_t _z) : x(_x), y(_y), z(_z) {}

    Point3 operator-(const Point3& b) const { return Point3(x - b.x, y - b.y, z - b.z); }
    Point3& operator-=(const Point3& b)
    {
        x -= b.x;
        y -= b.y;
        z -= b.z;
        return *this;
    }
    bool operator==(const Point3& b) const { return x == b.x && y == b.y && z == b.z; }
    bool operator!=(const Point3& b) const { return !(*this == b); }

    int64_t lengthSquared() const
    {
        return int64_t(x) * int64_t(x) + int64_t(y) * int64_t(y) + int64_t(z) * int64_t(z);
    }
    bool isShorterThan(int32_t limit) const
    {
        if (x > limit || x < -limit || y > limit || y < -limit || z > limit || z < -limit)
            return false;
        return lengthSquared() <= int64_t(limit) * int64_t(limit);
    }
};

class FPoint3 {
public:
    double x = 0, y = 0, z = 0;

    FPoint3() = default;
    FPoint3(double _x, double _y, double _z) : x(_x), y(_y), z(_z) {}
    // A multiplication by 0.001, not a division by 1000: the last bit matters
    // to callers that compare positions.
    FPoint3(const Point3& p) : x(p.x * 0.001), y(p.y * 0.001), z(p.z * 0.001) {}

    FPoint3 operator+(const FPoint3& b) const { return FPoint3(x + b.x, y + b.y, z + b.z); }
    FPoint3 operator-(const FPoint3& b) const { return FPoint3(x - b.x, y - b.y, z - b.z); }
    FPoint3 operator*(double s) const { return FPoint3(x * s, y * s, z * s); }
    FPoint3 operator/(double s) const { return FPoint3(x / s, y / s, z / s); }

    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    double lengthSquared() const { return x * x + y * y + z * z; }
    double length() const { return std::sqrt(lengthSquared()); }
    FPoint3 normalized() const { return (*this) / length(); }
    static FPoint3 cross(const FPoint3& a, const FPoint3& b)
    {
        return FPoint3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }
    float dot(const FPoint3& b) const { return float(x * b.x + y * b.y + z * b.z); }
    bool isShorterThan(double limit) const { return limit * limit >= lengthSquared(); }
};

class RotationMatrix2D {
public:
    double m00 = 1, m01 = 0, m10 = 0, m11 = 1;

    RotationMatrix2D() = default;
    // Turns direction d onto +X; (0, 0) gives the identity.
    explicit RotationMatrix2D(const ClipperLib::IntPoint& d);
    // Turns points counter-clockwise by the angle in degrees.
    explicit RotationMatrix2D(double degrees);

    ClipperLib::IntPoint rotate(const ClipperLib::IntPoint& p) const
    {
        return ClipperLib::IntPoint(rotatedX(p), rotatedY(p));
    }
    // The coordinates of rotate(p) one at a time, for tests that need only one.
    ClipperLib::cInt rotatedX(const ClipperLib::IntPoint& p) const
    {
        return ClipperLib::cInt(double(p.X) * m00 + double(p.Y) * m01);
    }
    ClipperLib::cInt rotatedY(const ClipperLib::IntPoint& p) const
    {
        return ClipperLib::cInt(double(p.X) * m10 + double(p.Y) * m11);
    }
    ClipperLib::IntPoint rotateBack(const ClipperLib::IntPoint& p) const
    {
        const double x = double(p.X), y = double(p.Y);
        return ClipperLib::IntPoint(ClipperLib::cInt(x * m00 + y * m10), ClipperLib::cInt(x * m01 + y * m11));
    }
};
