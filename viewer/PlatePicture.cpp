/*
 * Renders a plate's models into a thumbnail with a small software rasteriser, without OpenGL. The
 * constructor keeps the model pointers and copies each frame's world matrix; draw then frames all
 * models with one camera, projects and lights their points, and hands the faces to Raster, whose
 * depth buffer settles what is seen across models. save wraps draw with the PNG encoding and the
 * file writing. The models are borrowed and read again during draw, so they must outlive it
 * unchanged. A stop flag, if given, is polled between batches of faces and turns the result into a
 * null image.
 */
#include "viewer/PlatePicture.h"

#include "model/zoltVolume.h"
#include "profiles/SafeFileWriter.h"
#include "viewer/VboVolume.h"

#include <QBuffer>
#include <QFile>
#include <QMatrix3x3>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// The view's fixed-function light as the off-screen picture sets it: the
// scene's ambient of 0.2 and one white light at the eye, the colour as
// ambient and diffuse material and no specular part.
constexpr float kSceneAmbient = 0.2f;
const QVector3D kLightAtEye(0.0f, 0.0f, 1.0f);
// The least depth step that tells two faces apart.
constexpr float kDepthStep = 1.0f / float(1 << 23);
// Faces between two looks at the stop flag.
constexpr size_t kFacesPerLook = 1 << 14;

// A corner in window space: pixels from the lower left, depth 0..1, and
// what perspective-correct colours need.
struct Corner {
    float x = 0, y = 0, z = 0;
    float invW = 0;
    bool drawn = false; // in front of the near plane
};

struct Lit {
    float r, g, b;
};

class Raster {
public:
    Raster(int width, int height)
        : m_width(width)
        , m_height(height)
        , m_depth(size_t(width) * size_t(height), 1.0f)
        , m_pixels(size_t(width) * size_t(height), 0u)
    {
    }

    // Filled as the renderer fills: pixel centres inside, a centre on a
    // shared edge to one side only, nearer depth wins (ties to the first).
    void triangle(const Corner* a, const Lit* ca, const Corner* b, const Lit* cb, const Corner* c, const Lit* cc)
    {
        // Twice the signed area, positive when the corners run counter-clockwise: (0,0), (4,0),
        // (0,4) gives 16. Zero, infinite or NaN areas are dropped before the division further
        // down.
        float area = edge(*a, *b, c->x, c->y);
        if (!(area != 0.0f) || !std::isfinite(area))
            return;
        // Where a face turned away meets one turned toward the eye at the
        // same depth (a box's bottom edge seen from above), the view shows
        // the one turned toward it: the other is pushed back by its slope.
        float pushed = 0.0f;
        if (area < 0.0f) {
            const float ux = b->x - a->x, uy = b->y - a->y, uz = b->z - a->z;
            const float vx = c->x - a->x, vy = c->y - a->y, vz = c->z - a->z;
            const float slope = std::max(std::abs(uz * vy - vz * uy), std::abs(ux * vz - vx * uz)) / -area;
            pushed = slope + kDepthStep;
            // Swapping two corners makes the winding counter-clockwise, which the inside tests and
            // the edge ownership rely on; the colours must move with their corners.
            std::swap(b, c);
            std::swap(cb, cc);
            area = -area;
        }
        const float minX = std::min({a->x, b->x, c->x}), maxX = std::max({a->x, b->x, c->x});
        const float minY = std::min({a->y, b->y, c->y}), maxY = std::max({a->y, b->y, c->y});
        // Pixels whose centres can lie within the bounds: minX 2.3 and maxX 5.7 give columns 2 to
        // 5, centres 2.5 to 5.5, then cut to the picture.
        const int x0 = std::max(0, int(std::ceil(minX - 0.5f)));
        const int x1 = std::min(m_width - 1, int(std::floor(maxX - 0.5f)));
        const int y0 = std::max(0, int(std::ceil(minY - 0.5f)));
        const int y1 = std::min(m_height - 1, int(std::floor(maxY - 0.5f)));
        if (x0 > x1 || y0 > y1)
            return;
        const bool ownA = ownsEdge(*b, *c), ownB = ownsEdge(*c, *a), ownC = ownsEdge(*a, *b);
        const float inv = 1.0f / area;
        for (int y = y0; y <= y1; ++y) {
            const float py = float(y) + 0.5f;
            for (int x = x0; x <= x1; ++x) {
                const float px = float(x) + 0.5f;
                // Each value belongs to the corner opposite its edge; divided by the area, the
                // three become weights that add up to 1.
                const float wa = edge(*b, *c, px, py), wb = edge(*c, *a, px, py), wc = edge(*a, *b, px, py);
                if (!inside(wa, ownA) || !inside(wb, ownB) || !inside(wc, ownC))
                    continue;
                const float la = wa * inv, lb = wb * inv, lc = wc * inv;
                // Depth after the division by w is linear on the screen, so the plain weights
                // serve; the colours below need the 1/w correction.
                const float z = la * a->z + lb * b->z + lc * c->z + pushed;
                // y counts upward but rows go down: in a picture 360 high, y 0 lands in row 359.
                const size_t at = size_t(m_height - 1 - y) * size_t(m_width) + size_t(x);
                if (!(z < m_depth[at]) || z < 0.0f)
                    continue;
                m_depth[at] = z;
                const float qa = la * a->invW, qb = lb * b->invW, qc = lc * c->invW;
                // Halfway between corners with w 1 and 3 the weights become 0.75 and 0.25, so the
                // nearer corner's colour counts for more.
                const float q = 1.0f / (qa + qb + qc);
                m_pixels[at] = qRgba(byte((qa * ca->r + qb * cb->r + qc * cc->r) * q),
                                     byte((qa * ca->g + qb * cb->g + qc * cc->g) * q),
                                     byte((qa * ca->b + qb * cb->b + qc * cc->b) * q), 255);
            }
        }
    }

    QImage image() const
    {
        QImage out(m_width, m_height, QImage::Format_ARGB32);
        for (int y = 0; y < m_height; ++y)
            std::copy_n(m_pixels.data() + size_t(y) * size_t(m_width), m_width,
                        reinterpret_cast<QRgb*>(out.scanLine(y)));
        return out;
    }

private:
    static float edge(const Corner& from, const Corner& to, float x, float y)
    {
        return (to.x - from.x) * (y - from.y) - (to.y - from.y) * (x - from.x);
    }
    // Counter-clockwise with y up: the top edges (leftward) and the left
    // edges (downward) own the centres on them.
    static bool ownsEdge(const Corner& from, const Corner& to)
    {
        // Two counter-clockwise triangles run along their shared edge in opposite directions, so
        // just one of them owns it and no centre on it is filled twice or missed.
        const float dy = to.y - from.y;
        return dy < 0.0f || (dy == 0.0f && to.x < from.x);
    }
    static bool inside(float w, bool owned) { return w > 0.0f || (w == 0.0f && owned); }
    static int byte(float value) { return std::clamp(int(std::lround(value * 255.0f)), 0, 255); }

    int m_width;
    int m_height;
    std::vector<float> m_depth;
    std::vector<QRgb> m_pixels; // top row first
};
} // namespace

ThumbnailCamera ThumbnailCamera::framing(const std::vector<const VboVolume*>& models)
{
    ThumbnailCamera camera;
    if (models.empty())
        return camera;
    QVector3D lo, hi;
    models[0]->calc_min_max_real(lo, hi);
    for (size_t i = 1; i < models.size(); ++i) {
        QVector3D a, b;
        models[i]->calc_min_max_real(a, b);
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], a[k]);
            hi[k] = std::max(hi[k], b[k]);
        }
    }
    const QVector3D half = (hi - lo) * 0.5f;
    camera.centre = (hi + lo) * 0.5f;
    // Looks toward +y and downward, so the eye stands on the -y side above the centre; the cross
    // product with +x gives an up vector at right angles to it.
    QVector3D dir(0.0f, 1.0f, -0.5f);
    dir.normalize();
    camera.up = QVector3D::crossProduct(QVector3D(1, 0, 0), dir);
    // A sphere around the box then spans about 18.2 degrees to each side of the axis, inside the
    // 22.5 degrees upward and the roughly 19 sideways of a 300 x 360 picture. A 60 x 80 x 0 box
    // has a half diagonal of 50 and a distance of 160.
    camera.distance = double(half.length()) * 3.2;
    camera.eye = camera.centre - dir * float(camera.distance);
    return camera;
}

double ThumbnailCamera::farPlane() const
{
    // The floor of 1 keeps the far plane beyond the near one at 0.1 when the box has no size.
    return std::max(1.0, 10.0 * distance);
}

PlatePicture::PlatePicture(const std::vector<const VboVolume*>& models, const QColor& colour, int width, int height)
    : m_displays(models)
    , m_colour(colour)
    , m_width(width)
    , m_height(height)
{
    for (const VboVolume* display : models) {
        GLdouble world[16];
        display->getFrame().getWorldMatrix(world);
        QMatrix4x4 matrix;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                matrix(row, column) = float(world[column * 4 + row]);
        m_models.push_back({display, matrix});
    }
}

QImage PlatePicture::draw(const std::atomic<bool>* stop) const
{
    if (m_models.empty() || m_width <= 0 || m_height <= 0)
        return QImage();
    auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    const ThumbnailCamera camera = ThumbnailCamera::framing(m_displays);
    QMatrix4x4 projection;
    projection.perspective(float(ThumbnailCamera::kFieldOfViewDegrees), float(m_width) / float(m_height),
                           float(ThumbnailCamera::kNear), float(camera.farPlane()));
    QMatrix4x4 view;
    view.lookAt(camera.eye, camera.centre, camera.up);
    const float red = float(m_colour.redF()), green = float(m_colour.greenF()), blue = float(m_colour.blueF());

    Raster raster(m_width, m_height);
    std::vector<QVector3D> toLight;
    std::vector<Corner> corners;
    for (const Model& model : m_models) {
        const zoltVolume* mesh = model.display->volume();
        if (!mesh || mesh->faces.empty())
            continue;
        // The points the view's buffers are made of, placed by the frame.
        const std::vector<QVector3D> points = model.display->getPtsAfterScale_fromParent();
        const QMatrix4x4 modelView = view * model.world;
        const QMatrix3x3 normalMatrix = modelView.normalMatrix();
        // A face corner whose index is outside the points stands at the origin.
        const size_t n = points.size();
        // One slot past the points holds the origin, shared by all out-of-range face corners, so
        // the face loop can look them up like the others.
        toLight.resize(n + 1);
        corners.resize(n + 1);
        for (size_t i = 0; i <= n; ++i) {
            const QVector3D eye = modelView.map(i < n ? points[i] : QVector3D());
            toLight[i] = (kLightAtEye - eye).normalized();
            const QVector4D clip = projection * QVector4D(eye, 1.0f);
            Corner& c = corners[i];
            // w is the distance in front of the eye. A skipped corner may keep numbers from an
            // earlier model, so the other fields count only when drawn is set.
            c.drawn = clip.w() >= float(ThumbnailCamera::kNear);
            if (!c.drawn)
                continue;
            c.invW = 1.0f / clip.w();
            c.x = (clip.x() * c.invW * 0.5f + 0.5f) * float(m_width);
            c.y = (clip.y() * c.invW * 0.5f + 0.5f) * float(m_height);
            c.z = clip.z() * c.invW * 0.5f + 0.5f;
        }
        const std::vector<VolumeFace>& faces = mesh->faces;
        for (size_t f = 0; f < faces.size(); ++f) {
            if (f % kFacesPerLook == 0 && stopped())
                return QImage();
            size_t at[3];
            QVector3D p[3];
            for (int k = 0; k < 3; ++k) {
                // As unsigned, a negative index turns into a huge one, so one comparison catches
                // both ends.
                const uint32_t index = static_cast<uint32_t>(faces[f].vertexIndex[k]);
                at[k] = index < n ? index : n;
                p[k] = at[k] < n ? points[at[k]] : QVector3D();
            }
            const Corner* c[3] = {&corners[at[0]], &corners[at[1]], &corners[at[2]]};
            if (!c[0]->drawn || !c[1]->drawn || !c[2]->drawn)
                continue;
            // Each face lit by its own normal, as the buffers carry it.
            QVector3D normal = QVector3D::crossProduct(p[1] - p[0], p[2] - p[1]);
            // A face without area keeps a zero normal instead of dividing by zero, and gets the
            // ambient share alone.
            const float length = normal.length();
            normal = length > 0.0f ? normal / length : QVector3D();
            const float* m = normalMatrix.constData(); // column-major
            const QVector3D eyeNormal(m[0] * normal.x() + m[3] * normal.y() + m[6] * normal.z(),
                                      m[1] * normal.x() + m[4] * normal.y() + m[7] * normal.z(),
                                      m[2] * normal.x() + m[5] * normal.y() + m[8] * normal.z());
            Lit lit[3];
            for (int k = 0; k < 3; ++k) {
                // Faces turned from the light keep 0.2 of the colour. Facing it fully gives 1.2,
                // so a red of 0.5 becomes 0.6 and one of 0.9 is capped at 1.
                const float light = kSceneAmbient + std::max(0.0f, QVector3D::dotProduct(eyeNormal, toLight[at[k]]));
                lit[k] = {std::min(1.0f, red * light), std::min(1.0f, green * light), std::min(1.0f, blue * light)};
            }
            raster.triangle(c[0], &lit[0], c[1], &lit[1], c[2], &lit[2]);
        }
    }
    // Catches a stop set after the last look, so a stopped drawing is not handed out as finished.
    if (stopped())
        return QImage();
    return raster.image();
}

bool PlatePicture::save(const QString& path, const std::atomic<bool>* stop) const
{
    QFile::remove(path);
    const QImage image = draw(stop);
    if (image.isNull()) {
        if (!stop || !stop->load())
            std::fprintf(stderr, "thumbnail not rendered\n");
        return false;
    }
    QByteArray png;
    QBuffer buffer(&png);
    QString why;
    // Encoded in memory first, so a failed encoding never gets as far as writing the file; why
    // then stays empty.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || !writeFileSafely(path, png, &why)) {
        std::fprintf(stderr, "thumbnail not written: %s %s\n", qPrintable(path), qPrintable(why));
        return false;
    }
    return true;
}
