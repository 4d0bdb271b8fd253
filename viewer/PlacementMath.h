#pragma once
// Plain pieces of placing models: printable margins, pixel scans of the
// off-screen pictures, footprint push vectors and the free-place search.
// None needs an OpenGL context.
#include "viewer/PrintableRoom.h"

#include <QImage>
#include <QRect>
#include <QVector2D>
#include <clipper.hpp>
#include <cstdint>
#include <vector>

class ConfigSettings;

namespace placement {

// The two back-corner regions of a plate picture (row 0 the back edge): as
// wide and deep as the corner blocks, or the margin rounded up when larger.
void backCornerRegions(double margin, float cornerWidth, float cornerDepth, int imageWidth, QRect& left, QRect& right);

// Some pixel of the region (clipped to the image) has a blue component above 0.
bool anyBlue(const QImage& image, const QRect& region);

// The pixels of a width x height picture that a box from loU to hiU across and
// loV to hiV upward can cover, one pixel more on every side, when the picture
// shows the scene from 0 to spanU across and 0 to spanV upward (row 0 at the
// top, at spanV). A box that reaches no region needs no rendering to know it
// leaves the region black. Bounds that are not numbers reach the whole picture.
QRect reachablePixels(double loU, double hiU, double loV, double hiV, double spanU, double spanV, int width,
                      int height);

// Hull points in micrometres, each coordinate times 1000 in float, truncated.
ClipperLib::Path clipperPath(const std::vector<QVector2D>& hull);
float projectOnVectorNormalized(const QVector2D& axis, const QVector2D& point);
// Signed penetration of otherHull into movedHull along axis; 0 when apart.
float checkingDirection(const QVector2D& axis, const std::vector<QVector2D>& movedHull,
                        const std::vector<QVector2D>& otherHull);
// The shorter of the X and Y penetrations (X on a tie), as a vector.
QVector2D movingVector(const std::vector<QVector2D>& movedHull, const std::vector<QVector2D>& otherHull);
// The two paths overlap: their intersection is exactly one polygon.
bool footprintsOverlap(const ClipperLib::Path& a, const ClipperLib::Path& b);

// One step of growing the occupied (blue above 0) pixels by one pixel along the axes.
QImage dilationImage(const QImage& image);

// The picture's occupied (blue above 0) pixels, one byte each, rows from the top.
std::vector<uint8_t> occupiedPixels(const QImage& image);
// Marks in the width x height grid every pixel within `steps` steps along the
// axes of an occupied pixel of `drawn`, whose top left pixel is `at` in the
// grid: what `steps` growings of the picture with `drawn` added would occupy
// on top of the grid's own. Pixels of `drawn` off the grid count for nothing.
void addGrown(std::vector<uint8_t>& grid, int width, int height, const QImage& drawn, const QPoint& at, int steps);

struct ArrangeResult {
    QPoint centre;     // plate-picture pixel where the footprint's centre pixel goes
    bool free = false; // false: no place without overlap, the least overlapping one
};
// The free offset of the footprint inside the occupancy picture nearest the
// target pixel position (float squared distance of the footprint's centre,
// then x, then y; the target itself excluded); with none free, the first
// offset in x-then-y order with the fewest overlapping pixels. Both pictures
// must fit: footprint no larger than occupancy.
ArrangeResult findFreeOffset(const QImage& occupancy, const QImage& footprint, float targetX, float targetY);
// The same on an occupancy grid of width x height bytes (rows from the top).
ArrangeResult findFreeOffset(const std::vector<uint8_t>& occupied, int width, int height, const QImage& footprint,
                             float targetX, float targetY);

} // namespace placement
