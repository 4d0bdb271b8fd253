/*
 * Works on pictures of the plate in which a pixel counts as occupied when its blue is above zero,
 * and on footprint hulls. The picture side turns images into byte grids, grows them by a clearance
 * and searches for the spot nearest a target where a footprint covers no occupied pixel. The hull
 * side measures how far two outlines overlap along the x and y axes and tests them for
 * intersection with Clipper. Apart from the search order kept per thread, nothing is remembered
 * between calls.
 */
#include "viewer/PlacementMath.h"

#include "engine/ConfigSettings.h"

#include <QVector3D>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace placement {

namespace {
// The pixel loops cast scan lines to QRgb, which holds only for 32-bit formats; an image in
// another format is converted first.
QImage argb(const QImage& image)
{
    if (image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied
        || image.format() == QImage::Format_RGB32)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32);
}

// One byte per pixel, row by row, holding exactly 0 or 1: the search below adds these bytes up to
// count overlaps.
std::vector<uint8_t> occupancyOf(const QImage& source)
{
    const QImage image = argb(source);
    std::vector<uint8_t> out(size_t(image.width()) * size_t(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            out[size_t(y) * size_t(image.width()) + size_t(x)] = qBlue(row[x]) > 0;
    }
    return out;
}
} // namespace

void backCornerRegions(double margin, float cornerWidth, float cornerDepth, int imageWidth, QRect& left, QRect& right)
{
    // Each region is at least as large as the margin, rounded up to whole pixels. With margin 4.2
    // and corner width 3, k is 5 and cw is 5, so in a picture 200 wide the right region starts at
    // x = 195.
    const int k = int(std::ceil(margin));
    const int cw = int(std::ceil(std::max(cornerWidth, float(k))));
    const int cd = int(std::ceil(std::max(cornerDepth, float(k))));
    left = QRect(0, 0, cw, cd);
    right = QRect(imageWidth - cw, 0, cw, cd);
}

bool anyBlue(const QImage& source, const QRect& region)
{
    // Clipping keeps the scan lines and columns inside the image. QRect's bottom() and right() are
    // the last pixels themselves, hence the <= in the loops.
    const QRect r = region.intersected(source.rect());
    if (r.isEmpty())
        return false;
    const QImage image = argb(source);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            if (qBlue(row[x]) > 0)
                return true;
    }
    return false;
}

QRect reachablePixels(double loU, double hiU, double loV, double hiV, double spanU, double spanV, int width,
                      int height)
{
    const QRect whole(0, 0, width, height);
    // Written as a negated comparison so that a NaN span is caught as well. One infinite or NaN
    // bound makes the sum non-finite, and the whole picture is the cautious answer.
    if (!(spanU > 0.0) || !(spanV > 0.0) || !std::isfinite(loU + hiU + loV + hiV))
        return whole;
    // Clamped first, so that far-away boxes never overflow an int.
    auto pixel = [](double at, int size) { return int(std::floor(std::min(std::max(at, -2.0), size + 2.0))); };
    // One pixel is added on each side against rounding. With 200 pixels over a span of 200, u from
    // 10.4 to 20.6 gives columns 9 to 21. Rows count downwards while v grows upwards, so v from 30
    // to 40 gives rows 159 to 171. The result may reach past the picture's edge.
    const int left = pixel(loU * width / spanU, width) - 1;
    const int right = pixel(hiU * width / spanU, width) + 1;
    const int top = pixel((spanV - hiV) * height / spanV, height) - 1;
    const int bottom = pixel((spanV - loV) * height / spanV, height) + 1;
    if (right < left || bottom < top)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

ClipperLib::Path clipperPath(const std::vector<QVector2D>& hull)
{
    // Clipper works on integers, so coordinates are kept in thousandths: 12.5 becomes 12500, and
    // finer digits are cut off.
    ClipperLib::Path path;
    path.reserve(hull.size());
    for (const QVector2D& p : hull)
        path.emplace_back(ClipperLib::cInt(p.x() * 1000.0f), ClipperLib::cInt(p.y() * 1000.0f));
    return path;
}

float projectOnVectorNormalized(const QVector2D& axis, const QVector2D& point)
{
    return QVector2D::dotProduct(axis, point);
}

float checkingDirection(const QVector2D& axis, const std::vector<QVector2D>& movedHull,
                        const std::vector<QVector2D>& otherHull)
{
    if (movedHull.empty() || otherHull.empty())
        return 0.0f;
    const QVector2D n = axis.normalized();
    auto range = [&](const std::vector<QVector2D>& hull, float& lo, float& hi) {
        lo = hi = projectOnVectorNormalized(n, hull[0]);
        for (const QVector2D& p : hull) {
            const float d = projectOnVectorNormalized(n, p);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
    };
    float minA, maxA, minB, maxB;
    range(movedHull, minA, maxA);
    range(otherHull, minB, maxB);
    // Ranges that lie apart need no shift. Otherwise the smaller of the two possible shifts is
    // returned with its sign: a moved range of 0 to 10 against 8 to 20 gives d1 = 2 and d2 = -20,
    // so 2. Subtracting that from the moved range makes it end at 8, where the other begins.
    if (minA > maxB || maxA < minB)
        return 0.0f;
    const float d1 = maxA - minB;
    const float d2 = minA - maxB;
    return std::fabs(d2) > std::fabs(d1) ? d1 : d2;
}

QVector2D movingVector(const std::vector<QVector2D>& movedHull, const std::vector<QVector2D>& otherHull)
{
    const QVector2D x(1.0f, 0.0f), y(0.0f, 1.0f);
    QVector2D best = x;
    float value = checkingDirection(x, movedHull, otherHull);
    const float q = checkingDirection(y, movedHull, otherHull);
    // The axis with the smaller overlap wins and a tie stays with x. Hulls apart on either axis
    // yield a zero vector.
    if (std::fabs(q) < std::fabs(value)) {
        best = y;
        value = q;
    }
    return best * value;
}

bool footprintsOverlap(const ClipperLib::Path& a, const ClipperLib::Path& b)
{
    if (a.empty() || b.empty())
        return false;
    ClipperLib::Clipper clipper;
    clipper.AddPath(a, ClipperLib::ptSubject, true);
    clipper.AddPath(b, ClipperLib::ptClip, true);
    ClipperLib::Paths solution;
    clipper.Execute(ClipperLib::ctIntersection, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    // Two convex outlines share at most one region, so a single path means they overlap.
    return solution.size() == 1;
}

QImage dilationImage(const QImage& source)
{
    const QImage image = argb(source);
    // Reads come from the source and writes go to a copy, so a pixel filled in this pass cannot
    // spread further in it: each call grows by one pixel.
    QImage out = image.copy();
    const int w = image.width(), h = image.height();
    for (int j = 0; j < h; ++j) {
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(j));
        const QRgb* above = j > 0 ? reinterpret_cast<const QRgb*>(image.constScanLine(j - 1)) : nullptr;
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(j));
        const QRgb* below = j + 1 < h ? reinterpret_cast<const QRgb*>(image.constScanLine(j + 1)) : nullptr;
        for (int i = 0; i < w; ++i) {
            // First occupied neighbour in the order above, left, right, below.
            if (above && qBlue(above[i]) > 0)
                dst[i] = above[i];
            else if (i > 0 && qBlue(row[i - 1]) > 0)
                dst[i] = row[i - 1];
            else if (i + 1 < w && qBlue(row[i + 1]) > 0)
                dst[i] = row[i + 1];
            else if (below && qBlue(below[i]) > 0)
                dst[i] = below[i];
        }
    }
    return out;
}

namespace {

struct SearchOffset {
    float s;
    int x, y;
};

// Footprint corners nearest the target first. The order depends only on the
// sizes and the target, so a run of arranged models of one size (a split,
// copies) sorts it once.
const std::vector<SearchOffset>& searchOrder(int dw, int dh, int cx, int cy, float targetX, float targetY)
{
    struct Key {
        int dw, dh, cx, cy;
        float tx, ty;
        bool operator==(const Key& o) const
        {
            return dw == o.dw && dh == o.dh && cx == o.cx && cy == o.cy && tx == o.tx && ty == o.ty;
        }
    };
    // The starting key has negative sizes, which findFreeOffset turns away before calling, so it
    // cannot match. The returned reference holds until the same thread asks with another key.
    thread_local Key last {-1, -1, 0, 0, 0.0f, 0.0f};
    thread_local std::vector<SearchOffset> order;
    const Key key {dw, dh, cx, cy, targetX, targetY};
    if (key == last)
        return order;
    const QVector3D target(targetX, targetY, 0.0f);
    order.clear();
    order.reserve(size_t(dw + 1) * size_t(dh + 1));
    for (int x = 0; x <= dw; ++x)
        for (int y = 0; y <= dh; ++y) {
            const float s = (QVector3D(float(x + cx), float(y + cy), 0.0f) - target).lengthSquared();
            // An offset whose centre falls exactly on the target is not listed; only the fallback
            // scan of findFreeOffset can return it.
            if (s != 0.0f)
                order.push_back({s, x, y});
        }
    // std::sort does not keep equal elements in order, so ties are settled by x, then y, and the
    // same input gives the same place.
    std::sort(order.begin(), order.end(), [](const SearchOffset& a, const SearchOffset& b) {
        if (a.s != b.s)
            return a.s < b.s;
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    });
    last = key;
    return order;
}

} // namespace

std::vector<uint8_t> occupiedPixels(const QImage& image)
{
    return occupancyOf(image);
}

void addGrown(std::vector<uint8_t>& grid, int width, int height, const QImage& source, const QPoint& at, int steps)
{
    // A grid of another size is left untouched, since the fills below index by width and height.
    if (grid.size() != size_t(width) * size_t(height))
        return;
    const QImage drawn = argb(source);
    for (int y = 0; y < drawn.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            if (qBlue(row[x]) == 0)
                continue;
            const int cx = at.x() + x, cy = at.y() + y;
            // Off the picture nothing is drawn, so nothing grows from there.
            if (cx < 0 || cy < 0 || cx >= width || cy >= height)
                continue;
            // The diamond of `steps` growings along the axes, cut by the grid.
            for (int dy = -steps; dy <= steps; ++dy) {
                const int gy = cy + dy;
                if (gy < 0 || gy >= height)
                    continue;
                // The row's half width shrinks with its distance from the centre: for 2 steps the
                // rows hold 1, 3, 5, 3 and 1 pixels. The fill's end is exclusive, hence the + 1.
                const int reach = steps - std::abs(dy);
                const int x0 = std::max(0, cx - reach), x1 = std::min(width - 1, cx + reach);
                std::fill(grid.begin() + std::ptrdiff_t(size_t(gy) * size_t(width) + size_t(x0)),
                          grid.begin() + std::ptrdiff_t(size_t(gy) * size_t(width) + size_t(x1) + 1), uint8_t(1));
            }
        }
    }
}

ArrangeResult findFreeOffset(const QImage& occupancyImage, const QImage& footprintImage, float targetX, float targetY)
{
    return findFreeOffset(occupancyOf(occupancyImage), occupancyImage.width(), occupancyImage.height(),
                          footprintImage, targetX, targetY);
}

ArrangeResult findFreeOffset(const std::vector<uint8_t>& occupied, int ow, int oh, const QImage& footprintImage,
                             float targetX, float targetY)
{
    ArrangeResult result;
    const int fw = footprintImage.width(), fh = footprintImage.height();
    // The largest offsets at which the footprint still fits: 200 less 30 leaves 170, so 171
    // columns. A negative value means it is larger than the plate.
    const int dw = ow - fw, dh = oh - fh;
    if (dw < 0 || dh < 0 || occupied.size() != size_t(ow) * size_t(oh))
        return result;
    const std::vector<uint8_t> footprintBits = occupancyOf(footprintImage);
    // Rows are strided by the plate's width, so one addition reaches the right pixel: with ow =
    // 200, footprint pixel (3, 2) is 403.
    std::vector<int> footprint; // offsets into the plate picture, relative to the footprint's corner
    for (int x = 0; x < fw; ++x)
        for (int y = 0; y < fh; ++y)
            if (footprintBits[size_t(y) * size_t(fw) + size_t(x)])
                footprint.push_back(y * ow + x);
    const int cx = int(fw * 0.5), cy = int(fh * 0.5);
    const std::vector<SearchOffset>& offsets = searchOrder(dw, dh, cx, cy, targetX, targetY);
    // Offsets come nearest first, so the first one without a hit is the answer and the rest need
    // no test.
    for (const SearchOffset& o : offsets) {
        const uint8_t* base = occupied.data() + size_t(o.y) * size_t(ow) + size_t(o.x);
        bool hit = false;
        for (int k : footprint)
            if (base[k]) {
                hit = true;
                break;
            }
        if (!hit) {
            result.centre = QPoint(o.x + cx, o.y + cy);
            result.free = true;
            return result;
        }
    }
    // No free place: the first offset with the fewest overlapping pixels.
    int least = fw * fh;
    // Summing counts pixels because occupiedPixels and addGrown mark with 1. Only a strictly
    // smaller count replaces the best, so the lowest x, then the lowest y, is kept among equals.
    for (int x = 0; x <= dw; ++x)
        for (int y = 0; y <= dh; ++y) {
            const uint8_t* base = occupied.data() + size_t(y) * size_t(ow) + size_t(x);
            int k = 0;
            for (int f : footprint)
                k += base[f];
            if (k < least) {
                least = k;
                result.centre = QPoint(x + cx, y + cy);
            }
        }
    return result;
}

} // namespace placement
