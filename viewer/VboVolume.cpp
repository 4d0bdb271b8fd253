#include "viewer/VboVolume.h"

#include "model/HugePages.h"
#include "model/zoltVolume.h"
#include "viewer/PickingColor.h"
#include "viewer/SoftwareRenderer.h"

#include <GL/gl.h>
#include <algorithm>

#include <GL/glext.h>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuaternion>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <typeinfo>

static_assert(sizeof(QVector3D) == 3 * sizeof(float), "buffers upload QVector3D arrays as packed floats");
// Scale matrices are compared as bytes: sixteen floats and the kind flags.
static_assert(sizeof(QMatrix4x4) == 16 * sizeof(float) + sizeof(int), "QMatrix4x4 holds no padding");

namespace {
qglviewer::Quaternion normalised(const qglviewer::Quaternion& q)
{
    const double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (len == 0.0)
        return q;
    return qglviewer::Quaternion(q[0] / len, q[1] / len, q[2] / len, q[3] / len);
}

bool sameQuaternion(const qglviewer::Quaternion& a, const qglviewer::Quaternion& b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

bool usableFactor(double f)
{
    return std::isfinite(f) && f != 0.0;
}

// Whole-mesh loops split over threads (from VboVolume::kParallelFrom
// elements on) in blocks that idle threads take up, so a thread held up by a
// busy machine holds up little. Each element is worked out on its own and
// minima and maxima do not depend on the order, so the results are the serial
// ones, byte for byte.
constexpr int64_t kBlock = 8192;

// Bounds of point(0) .. point(n - 1) as the serial scan finds them: both corners
// start from the first point and a component moves only for a strictly smaller
// or larger one. Every block starts from that first point too and the blocks'
// corners are merged in order by the same rule, so even NaN and signed zeros
// come out as in the serial scan.
template <typename Vec3, typename PointAt>
void scanBounds(int64_t n, PointAt pointAt, Vec3& lo, Vec3& hi)
{
    lo = hi = pointAt(0);
    const int64_t blocks = (n + kBlock - 1) / kBlock;
    std::vector<Vec3> los(size_t(blocks), lo), his(size_t(blocks), hi);
#pragma omp parallel for schedule(dynamic, 1) if (n >= VboVolume::kParallelFrom)
    for (int64_t b = 0; b < blocks; ++b) {
        Vec3 l = lo, h = hi;
        const int64_t end = std::min(n, (b + 1) * kBlock);
        for (int64_t i = std::max<int64_t>(1, b * kBlock); i < end; ++i) {
            const Vec3 p = pointAt(i);
            for (int k = 0; k < 3; ++k) {
                if (p[k] < l[k]) l[k] = p[k];
                if (p[k] > h[k]) h[k] = p[k];
            }
        }
        los[size_t(b)] = l;
        his[size_t(b)] = h;
    }
    for (int64_t b = 0; b < blocks; ++b) {
        for (int k = 0; k < 3; ++k) {
            if (los[size_t(b)][k] < lo[k]) lo[k] = los[size_t(b)][k];
            if (his[size_t(b)][k] > hi[k]) hi[k] = his[size_t(b)][k];
        }
    }
}

// Buffers from this size on are handed to a software renderer in memory that
// this instance allocates and fills itself (see uploadFromOwnMemory).
constexpr size_t kOwnMemoryFrom = size_t(4) << 20;
constexpr size_t kHugePage = size_t(2) << 20;

// Corner positions and face normals of every face into two packed float
// arrays (three per corner), and the largest squared corner length. A vertex
// index outside the point table stands for the origin.
float fillCorners(const std::vector<QVector3D>& pts, const std::vector<VolumeFace>& faces, float* positions,
                  float* normals)
{
    const int64_t n = int64_t(faces.size());
    float radius = 0.0f;
#pragma omp parallel for schedule(dynamic, kBlock / 3) reduction(max : radius) if (n >= VboVolume::kParallelFrom / 3)
    for (int64_t j = 0; j < n; ++j) {
        QVector3D c[3];
        for (int k = 0; k < 3; ++k) {
            const uint32_t i = static_cast<uint32_t>(faces[size_t(j)].vertexIndex[k]);
            c[k] = i < pts.size() ? pts[i] : QVector3D();
            radius = std::max(radius, c[k].lengthSquared());
        }
        QVector3D nrm = QVector3D::crossProduct(c[1] - c[0], c[2] - c[1]);
        const float len = nrm.length();
        nrm = len > 0.0f ? nrm / len : QVector3D();
        float* p = positions + 9 * j;
        float* q = normals + 9 * j;
        for (int k = 0; k < 3; ++k) {
            p[3 * k] = c[k].x();
            p[3 * k + 1] = c[k].y();
            p[3 * k + 2] = c[k].z();
            q[3 * k] = nrm.x();
            q[3 * k + 1] = nrm.y();
            q[3 * k + 2] = nrm.z();
        }
    }
    return radius;
}
} // namespace

VboVolume::VboVolume(zoltVolume* model)
    : m_positionBuffer(QOpenGLBuffer::VertexBuffer)
    , m_normalBuffer(QOpenGLBuffer::VertexBuffer)
{
    if (model)
        setVolume(model);
}

// A copy starts with no saved orientation: the orientation search saves and
// restores it within one run, on the model it runs on, never across a copy.
VboVolume::VboVolume(const VboVolume& other)
    : m_positionBuffer(QOpenGLBuffer::VertexBuffer)
    , m_normalBuffer(QOpenGLBuffer::VertexBuffer)
    , m_frame(other.m_frame)
    , m_originFrame(other.m_originFrame)
    , m_size(other.m_size)
    , m_min(other.m_min)
    , m_max(other.m_max)
    , m_outOfRange(other.m_outOfRange)
    , m_translated(other.m_translated)
    , m_rotated(other.m_rotated)
    , m_scaled(other.m_scaled)
    , m_savedScaleFactors(other.m_savedScaleFactors)
    , m_scaleFactors(other.m_scaleFactors)
    , m_savedScaleTransform(other.m_savedScaleTransform)
    , m_scaleTransform(other.m_scaleTransform)
{
}

VboVolume& VboVolume::operator=(const VboVolume& other)
{
    if (this == &other)
        return *this;
    // The buffer objects stay this instance's own: sharing GL handles would let
    // one instance's clear() pull the buffers from under the other.
    releaseBuffers();
    forgetMeshBounds();
    m_volume = other.m_volume;
    m_buffersState = other.hasBuffers() ? BuffersPending : BuffersNone;
    m_frame = other.m_frame;
    m_originFrame = other.m_originFrame;
    m_savedOrientation = other.m_savedOrientation;
    m_size = other.m_size;
    m_min = other.m_min;
    m_max = other.m_max;
    m_outOfRange = other.m_outOfRange;
    m_translated = other.m_translated;
    m_rotated = other.m_rotated;
    m_scaled = other.m_scaled;
    m_savedScaleFactors = other.m_savedScaleFactors;
    m_scaleFactors = other.m_scaleFactors;
    m_savedScaleTransform = other.m_savedScaleTransform;
    m_scaleTransform = other.m_scaleTransform;
    return *this;
}

VboVolume::~VboVolume()
{
    releaseBuffers();
}

namespace {
// Linked in by every use of a record's instance through DisplaySlot, so the
// factory is in place before any record is made.
const bool g_installed = (VolumeDisplay::setFactory([]() -> std::unique_ptr<VolumeDisplay> {
                              return std::make_unique<VboVolume>();
                          }),
                          true);
} // namespace

std::unique_ptr<VolumeDisplay> VboVolume::clone() const
{
    return std::make_unique<VboVolume>(*this);
}

void VboVolume::assign(const VolumeDisplay& other)
{
    *this = static_cast<const VboVolume&>(other);
}

VboVolume& VboVolume::of(DisplaySlot& slot)
{
    VolumeDisplay& held = slot.get();
    if (typeid(held) == typeid(VboVolume))
        return static_cast<VboVolume&>(held);
    // A record made before the factory was in place: same binding and flags.
    auto display = std::make_unique<VboVolume>(held.volume());
    display->m_translated = held.isTranslated();
    display->m_rotated = held.isRotated();
    display->m_scaled = held.isScaled();
    VboVolume& result = *display;
    slot.replace(std::move(display));
    return result;
}

// Scaled in float, then placed by the frame in double.
std::vector<FPoint3> VboVolume::placedPoints(const zoltVolume& model) const
{
    std::vector<QVector3D> pts;
    if (m_volume == &model) {
        pts = getPtsAfterScale_fromParent();
    } else {
        const QMatrix4x4 m = m_scaleTransform * m_savedScaleTransform;
        pts.reserve(model.vertices.size());
        for (const VolumeVertex& v : model.vertices)
            pts.push_back(m.map(QVector3D(float(v.pointMM.x), float(v.pointMM.y), float(v.pointMM.z))));
    }
    std::vector<FPoint3> out;
    out.reserve(pts.size());
    for (const QVector3D& p : pts) {
        const qglviewer::Vec w = m_frame.inverseCoordinatesOf(qglviewer::Vec(double(p.x()), double(p.y()), double(p.z())));
        out.emplace_back(w.x, w.y, w.z);
    }
    return out;
}

void VboVolume::releaseBuffers()
{
    if (m_positionBuffer.isCreated())
        m_positionBuffer.destroy();
    if (m_normalBuffer.isCreated())
        m_normalBuffer.destroy();
    // Only after the buffers that draw from it are gone.
    m_ownMemory[0].reset();
    m_ownMemory[1].reset();
    m_buffersState = BuffersNone;
    m_drawRadius = 0.0f;
}

void VboVolume::setVolume(zoltVolume* model)
{
    if (!model) {
        std::printf("empty model!!\n");
        return;
    }
    m_volume = model;
    clear();
    updateBufferData();
    calc_size();
}

void VboVolume::clear()
{
    releaseBuffers();
}

VboVolume::PlacedBounds& VboVolume::boundsForMesh() const
{
    const std::vector<VolumeVertex>& vertices = m_volume->vertices;
    if (m_bounds.volume != m_volume || m_bounds.points != vertices.data() || m_bounds.count != vertices.size()) {
        m_bounds = PlacedBounds();
        m_bounds.volume = m_volume;
        m_bounds.points = vertices.data();
        m_bounds.count = vertices.size();
    }
    return m_bounds;
}

void VboVolume::forgetMeshBounds()
{
    const std::lock_guard<std::mutex> lock(m_boundsLock);
    m_bounds = PlacedBounds();
}

QVector3D VboVolume::pointsCentre() const
{
    const std::lock_guard<std::mutex> lock(m_boundsLock);
    PlacedBounds& b = boundsForMesh();
    if (b.centreKnown)
        return b.centre;
    const std::vector<VolumeVertex>& vertices = m_volume->vertices;
    QVector3D lo, hi;
    scanBounds(
        int64_t(vertices.size()),
        [&vertices](int64_t i) {
            const FPoint3& v = vertices[size_t(i)].pointMM;
            return QVector3D(float(v.x), float(v.y), float(v.z));
        },
        lo, hi);
    b.centre = (lo + hi) * 0.5f;
    b.centreKnown = true;
    return b.centre;
}

std::vector<QVector3D> VboVolume::getPtsOrigin_fromParent() const
{
    std::vector<QVector3D> pts;
    if (!hasPoints())
        return pts;
    const QVector3D centre = pointsCentre();
    const std::vector<VolumeVertex>& vertices = m_volume->vertices;
    const int64_t n = int64_t(vertices.size());
    // Faulted in on all threads first: fresh pages cost more than the points.
    reserveHuge(pts, size_t(n), n >= kParallelFrom);
    pts.resize(size_t(n));
    // Each point on its own: the same floats on any number of threads.
#pragma omp parallel for schedule(static) if (n >= kParallelFrom)
    for (int64_t i = 0; i < n; ++i) {
        const FPoint3& v = vertices[size_t(i)].pointMM;
        QVector3D& p = pts[size_t(i)];
        p = QVector3D(float(v.x), float(v.y), float(v.z));
        p -= centre;
    }
    return pts;
}

std::vector<QVector3D> VboVolume::getPtsAfterScale_fromParent() const
{
    std::vector<QVector3D> pts = getPtsOrigin_fromParent();
    const QMatrix4x4 m = m_scaleTransform * m_savedScaleTransform;
    const int64_t n = int64_t(pts.size());
#pragma omp parallel for schedule(static) if (n >= kParallelFrom)
    for (int64_t i = 0; i < n; ++i)
        pts[size_t(i)] = m.map(pts[size_t(i)]);
    return pts;
}

std::vector<uint32_t> VboVolume::getIndexArray_fromParent() const
{
    std::vector<uint32_t> idx;
    if (!m_volume)
        return idx;
    idx.reserve(m_volume->faces.size() * 3);
    for (const VolumeFace& f : m_volume->faces)
        for (int k = 0; k < 3; ++k)
            idx.push_back(static_cast<uint32_t>(f.vertexIndex[k]));
    return idx;
}

std::vector<QVector3D> VboVolume::getPtsDraw_fromParent() const
{
    const std::vector<QVector3D> pts = getPtsAfterScale_fromParent();
    const std::vector<uint32_t> idx = getIndexArray_fromParent();
    std::vector<QVector3D> out;
    out.reserve(idx.size());
    for (uint32_t i : idx)
        out.push_back(i < pts.size() ? pts[i] : QVector3D()); // a broken index must not read past the table
    return out;
}

void VboVolume::getBufferDate_fromParent(std::vector<QVector3D>& positions, std::vector<QVector3D>& normals) const
{
    if (!m_volume)
        return;
    const std::vector<QVector3D> pts = getPtsAfterScale_fromParent();
    const size_t corners = m_volume->faces.size() * 3;
    positions.resize(corners);
    normals.resize(corners);
    fillCorners(pts, m_volume->faces, reinterpret_cast<float*>(positions.data()),
                reinterpret_cast<float*>(normals.data()));
}

void VboVolume::updateBufferData()
{
    forgetMeshBounds();
    reupload();
}

void VboVolume::reupload()
{
    if (!m_volume || m_volume->faces.empty())
        return;
    // The upload itself waits for the first draw, where a context is current;
    // until then the draw radius is unknown (0) and the outline spans the view.
    releaseBuffers();
    m_buffersState = BuffersPending;
}

namespace {
// Uploads run on the window thread only.
bool s_someUploadFailedMark = false;
} // namespace

bool VboVolume::someUploadFailed()
{
    return s_someUploadFailedMark;
}

void VboVolume::forgetFailedUploads()
{
    s_someUploadFailedMark = false;
}

void VboVolume::retryUpload()
{
    if (m_buffersState == BuffersFailed)
        m_buffersState = BuffersPending;
}

size_t VboVolume::uploadBytes() const
{
    if (!m_volume)
        return 0;
    const size_t bytes = m_volume->faces.size() * 9 * sizeof(float);
    const size_t room = (bytes + 4096 + kHugePage - 1) / kHugePage * kHugePage;
    return m_volume->vertices.size() * sizeof(QVector3D) + 4 * room;
}

bool VboVolume::createBuffers()
{
    if (m_buffersState != BuffersPending)
        return m_buffersState == BuffersUploaded;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || !m_volume || m_volume->faces.empty())
        return false;
    const size_t bytes = m_volume->faces.size() * 9 * sizeof(float);
    if (bytes > size_t(std::numeric_limits<int>::max()))
        return false; // more than the buffers can be told
    float radius = 0.0f;
    bool made = false;
    try {
        // A step of the program's own: run out, it fails and the model stays off the plate.
        const std::vector<QVector3D> pts = getPtsAfterScale_fromParent();
        made = bytes >= kOwnMemoryFrom && isSoftwareRenderer(context) ? uploadFromOwnMemory(context, pts, bytes, radius)
                                                                      : uploadMapped(pts, bytes, radius);
    } catch (const std::bad_alloc&) {
        // What was made goes back; the window says what ran out.
        releaseBuffers();
        m_buffersState = BuffersFailed;
        s_someUploadFailedMark = true;
        throw;
    }
    if (!made) {
        releaseBuffers();
        m_buffersState = BuffersPending;
        return false;
    }
    m_drawRadius = std::sqrt(radius);
    m_buffersState = BuffersUploaded;
    return true;
}

bool VboVolume::uploadFromOwnMemory(QOpenGLContext* context, const std::vector<QVector3D>& pts, size_t bytes,
                                    float& radius)
{
    // Room for a page past the end too: the renderer may read a little beyond.
    const size_t room = (bytes + 4096 + kHugePage - 1) / kHugePage * kHugePage;
    std::unique_ptr<float, FreeMemory> memory[2];
    for (auto& m : memory) {
        void* p = nullptr;
        if (posix_memalign(&p, kHugePage, room) != 0)
            return uploadMapped(pts, bytes, radius);
        m.reset(static_cast<float*>(p));
        adviseHugePages(p, room);
    }
    radius = fillCorners(pts, m_volume->faces, memory[0].get(), memory[1].get());
    QOpenGLBuffer* buffers[2] = {&m_positionBuffer, &m_normalBuffer};
    QOpenGLFunctions* gl = context->functions();
    if (context->hasExtension(QByteArrayLiteral("GL_AMD_pinned_memory"))) {
        for (int k = 0; k < 8 && gl->glGetError() != GL_NO_ERROR; ++k) {
        }
        bool taken = true;
        for (int i = 0; i < 2 && taken; ++i) {
            taken = buffers[i]->create();
            if (taken) {
                gl->glBindBuffer(GL_EXTERNAL_VIRTUAL_MEMORY_BUFFER_AMD, buffers[i]->bufferId());
                gl->glBufferData(GL_EXTERNAL_VIRTUAL_MEMORY_BUFFER_AMD, GLsizeiptr(bytes), memory[i].get(),
                                 GL_STATIC_DRAW);
                gl->glBindBuffer(GL_EXTERNAL_VIRTUAL_MEMORY_BUFFER_AMD, 0);
            }
        }
        if (taken && gl->glGetError() == GL_NO_ERROR) {
            for (int i = 0; i < 2; ++i)
                m_ownMemory[i] = std::move(memory[i]);
            return true;
        }
        releaseBuffers();
    }
    // The renderer keeps a copy of its own after all.
    for (int i = 0; i < 2; ++i) {
        if (!buffers[i]->create() || !buffers[i]->bind())
            return false;
        buffers[i]->allocate(memory[i].get(), int(bytes));
        buffers[i]->release();
    }
    return true;
}

bool VboVolume::uploadMapped(const std::vector<QVector3D>& pts, size_t bytes, float& radius)
{
    QOpenGLBuffer* buffers[2] = {&m_positionBuffer, &m_normalBuffer};
    float* mapped[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
        if (!buffers[i]->create() || !buffers[i]->bind())
            break;
        buffers[i]->allocate(int(bytes));
        // Written in place: no second copy of a mesh-sized array on the way.
        mapped[i] = static_cast<float*>(buffers[i]->map(QOpenGLBuffer::WriteOnly));
        buffers[i]->release();
    }
    if (mapped[0] && mapped[1])
        radius = fillCorners(pts, m_volume->faces, mapped[0], mapped[1]);
    bool whole = mapped[0] && mapped[1];
    for (int i = 0; i < 2; ++i) {
        if (mapped[i]) {
            buffers[i]->bind();
            whole = buffers[i]->unmap() && whole; // false: the contents were lost meanwhile
            buffers[i]->release();
        }
    }
    if (whole)
        return true;
    std::vector<float> positions(bytes / sizeof(float)), normals(bytes / sizeof(float));
    radius = fillCorners(pts, m_volume->faces, positions.data(), normals.data());
    const std::vector<float>* data[2] = {&positions, &normals};
    for (int i = 0; i < 2; ++i) {
        if (!buffers[i]->isCreated() && !buffers[i]->create())
            return false;
        if (!buffers[i]->bind())
            return false;
        buffers[i]->allocate(data[i]->data(), int(bytes));
        buffers[i]->release();
    }
    return true;
}

void VboVolume::scanPlacedBounds(const qglviewer::Frame& frame, qglviewer::Vec& lo, qglviewer::Vec& hi) const
{
    // The scaled points of getPtsAfterScale_fromParent, worked out on the fly.
    const std::vector<VolumeVertex>& vertices = m_volume->vertices;
    const QVector3D centre = pointsCentre();
    const QMatrix4x4 m = m_scaleTransform * m_savedScaleTransform;
    scanBounds(
        int64_t(vertices.size()),
        [&](int64_t i) {
            const FPoint3& v = vertices[size_t(i)].pointMM;
            QVector3D p(float(v.x), float(v.y), float(v.z));
            p -= centre;
            p = m.map(p);
            return frame.inverseCoordinatesOf(qglviewer::Vec(p.x(), p.y(), p.z()));
        },
        lo, hi);
}

void VboVolume::scanWorldBounds(QVector3D& min, QVector3D& max) const
{
    if (!hasPoints()) {
        std::printf("empty!!\n");
        return;
    }
    qglviewer::Vec lo, hi;
    scanPlacedBounds(m_frame, lo, hi);
    min = QVector3D(float(lo.x), float(lo.y), float(lo.z));
    max = QVector3D(float(hi.x), float(hi.y), float(hi.z));
}

void VboVolume::calc_min_max_real(QVector3D& min, QVector3D& max) const
{
    if (!hasPoints()) {
        std::printf("empty!!\n");
        return;
    }
    // A point placed by a frame without a reference frame is its turned point
    // plus the translation, and rounding keeps order: the least of the shifted
    // points is the least turned point shifted, to the bit (a zero added is
    // -0.0, which leaves every value as it is). Otherwise every point is walked.
    const qglviewer::Vec t = m_frame.translation();
    if (m_frame.referenceFrame() || !std::isfinite(t.x) || !std::isfinite(t.y) || !std::isfinite(t.z)) {
        scanWorldBounds(min, max);
        return;
    }
    const QMatrix4x4 scale = m_scaleTransform * m_savedScaleTransform;
    const qglviewer::Quaternion q = m_frame.rotation();
    const double turn[4] = {q[0], q[1], q[2], q[3]};
    qglviewer::Vec lo, hi;
    bool known = false;
    {
        const std::lock_guard<std::mutex> lock(m_boundsLock);
        const PlacedBounds& b = boundsForMesh();
        known = b.boundsKnown && std::memcmp(&b.scale, &scale, sizeof scale) == 0
            && std::memcmp(b.turn, turn, sizeof turn) == 0;
        if (known) {
            lo = b.lo;
            hi = b.hi;
        }
    }
    if (!known) {
        qglviewer::Frame turned(m_frame);
        turned.setTranslation(qglviewer::Vec(-0.0, -0.0, -0.0));
        scanPlacedBounds(turned, lo, hi);
        const std::lock_guard<std::mutex> lock(m_boundsLock);
        PlacedBounds& b = boundsForMesh();
        b.scale = scale;
        std::memcpy(b.turn, turn, sizeof turn);
        b.lo = lo;
        b.hi = hi;
        b.boundsKnown = true;
    }
    lo = lo + t;
    hi = hi + t;
    min = QVector3D(float(lo.x), float(lo.y), float(lo.z));
    max = QVector3D(float(hi.x), float(hi.y), float(hi.z));
}

bool VboVolume::hasPoints() const
{
    return m_volume && !m_volume->vertices.empty();
}

QVector3D VboVolume::calc_min_real() const
{
    if (!hasPoints()) {
        std::printf("empty!!\n");
        return QVector3D(0, 0, 0);
    }
    QVector3D min, max;
    calc_min_max_real(min, max);
    return min;
}

QVector3D VboVolume::calc_max_real() const
{
    if (!hasPoints()) {
        std::printf("empty!!\n");
        return QVector3D(0, 0, 0);
    }
    QVector3D min, max;
    calc_min_max_real(min, max);
    return max;
}

QVector3D VboVolume::calc_size()
{
    calc_min_max_real(m_min, m_max);
    m_size = m_max - m_min;
    return m_size;
}

float VboVolume::calc_max_radius() const
{
    const std::vector<QVector3D> pts = getPtsAfterScale_fromParent();
    float r = 0.0f;
    for (const QVector3D& p : pts)
        r = std::max(r, p.length());
    return r;
}

void VboVolume::setOriginPosition()
{
    m_originFrame.setPosition(m_frame.position());
}

bool VboVolume::translate(double dx, double dy, double dz)
{
    if (dx == 0.0 && dy == 0.0 && dz == 0.0)
        return false;
    m_frame.translate(qglviewer::Vec(dx, dy, dz));
    m_translated = true;
    return true;
}

bool VboVolume::rotate(double angle, double x, double y, double z)
{
    if (angle == 0.0 || (x == 0.0 && y == 0.0 && z == 0.0))
        return false;
    const qglviewer::Quaternion q(qglviewer::Vec(x, y, z), angle * M_PI / 180.0);
    m_frame.rotateAroundPoint(q, m_frame.position());
    calc_size();
    m_rotated = true;
    return true;
}

bool VboVolume::rotate_global(double angle, double x, double y, double z)
{
    if (angle == 0.0 || (x == 0.0 && y == 0.0 && z == 0.0))
        return false;
    const qglviewer::Vec local = m_frame.orientation().inverseRotate(qglviewer::Vec(x, y, z));
    return rotate(angle, local.x, local.y, local.z);
}

bool VboVolume::resetOrientation()
{
    const qglviewer::Quaternion current = normalised(m_frame.orientation());
    const qglviewer::Quaternion origin = normalised(m_originFrame.orientation());
    if (sameQuaternion(current, origin))
        return false;
    m_frame.setOrientation(origin);
    calc_size();
    m_rotated = true;
    return true;
}

bool VboVolume::resetPosition()
{
    const qglviewer::Vec d = m_originFrame.position() - m_frame.position();
    return translate(d.x, d.y, d.z);
}

void VboVolume::saveCurrentOrientation()
{
    m_savedOrientation = normalised(m_frame.orientation());
}

void VboVolume::loadOrientation()
{
    if (sameQuaternion(normalised(m_frame.orientation()), m_savedOrientation))
        return;
    m_frame.setOrientation(m_savedOrientation);
    calc_size();
    m_rotated = true;
}

void VboVolume::copyTransform(VboVolume* target) const
{
    if (!target || target == this)
        return;
    target->m_frame = m_frame;
    target->m_originFrame = m_originFrame;
    target->m_savedScaleFactors = m_savedScaleFactors;
    target->m_scaleFactors = m_scaleFactors;
    target->m_savedScaleTransform = m_savedScaleTransform;
    target->m_scaleTransform = m_scaleTransform;
}

bool VboVolume::setScale(double sx, double sy, double sz)
{
    // A zero or non-finite factor would poison every later commit (it divides).
    if (!usableFactor(sx) || !usableFactor(sy) || !usableFactor(sz))
        return false;
    const QVector3D f {float(sx), float(sy), float(sz)};
    if (f == m_scaleFactors)
        return false;
    m_scaleFactors = f;
    updateScaleTransform_from_ScaleFactor();
    reupload();
    calc_size();
    m_scaled = true;
    return true;
}

bool VboVolume::setScale2(double scale, int dim, bool isUniform)
{
    if (dim < 0 || dim > 2 || !usableFactor(scale))
        return false;
    if (float(scale) == m_scaleFactors[dim])
        return false;
    if (isUniform) {
        const float ratio = float(scale) / m_scaleFactors[dim];
        m_scaleFactors *= ratio;
        m_scaleFactors[dim] = float(scale);
    } else {
        m_scaleFactors[dim] = float(scale);
    }
    updateScaleTransform_from_ScaleFactor();
    reupload();
    calc_size();
    m_scaled = true;
    return true;
}

bool VboVolume::setScale2_mm(double scale_mm, int dim, bool isUniform)
{
    if (dim < 0 || dim > 2)
        return false;
    const double r = scale_mm / m_size[dim];
    if (r == 1.0 || !usableFactor(r))
        return false;
    return setScale2(m_scaleFactors[dim] * r, dim, isUniform);
}

bool VboVolume::setScale_mm(double x, double y, double z)
{
    if (QVector3D(float(x), float(y), float(z)) == m_size)
        return false;
    return setScale(x / m_size.x(), y / m_size.y(), z / m_size.z());
}

bool VboVolume::resetScale()
{
    if (m_scaleTransform.isIdentity() && m_savedScaleTransform.isIdentity())
        return false;
    m_scaleTransform.setToIdentity();
    m_savedScaleTransform.setToIdentity();
    m_scaleFactors = QVector3D(1, 1, 1);
    m_savedScaleFactors = QVector3D(1, 1, 1);
    reupload();
    calc_size();
    m_scaled = true;
    return true;
}

bool VboVolume::scaleOrigin(double sx, double sy, double sz)
{
    if (m_volume)
        m_volume->scaleOringPts(sx, sy, sz);
    m_scaleFactors = QVector3D(1, 1, 1);
    updateBufferData();
    calc_size();
    m_scaled = true;
    return true;
}

void VboVolume::saveCurrentScaleTransform()
{
    m_savedScaleTransform = m_scaleTransform * m_savedScaleTransform;
    m_scaleTransform.setToIdentity();
    m_savedScaleFactors = m_scaleFactors;
}

void VboVolume::updateScaleTransform_from_ScaleFactor()
{
    const qglviewer::Quaternion q = m_frame.orientation();
    QMatrix4x4 r;
    r.rotate(QQuaternion(float(q[3]), float(q[0]), float(q[1]), float(q[2])));
    QMatrix4x4 s;
    s.scale(m_scaleFactors.x() / m_savedScaleFactors.x(), m_scaleFactors.y() / m_savedScaleFactors.y(),
            m_scaleFactors.z() / m_savedScaleFactors.z());
    m_scaleTransform = r.transposed() * s * r;
}

void VboVolume::clearTransformFlags()
{
    m_translated = false;
    m_rotated = false;
    m_scaled = false;
}

int VboVolume::materialCount() const
{
    return m_volume ? int(m_volume->materials.size()) : 0;
}

void VboVolume::materialRange(int k, int& first, int& count) const
{
    const int corners = m_volume ? int(m_volume->faces.size()) * 3 : 0;
    const int begin = k > 0 ? 3 * m_volume->materials[size_t(k - 1)].faceEnd : 0;
    const int end = 3 * m_volume->materials[size_t(k)].faceEnd;
    // A broken record must not draw past the buffer.
    first = std::max(0, std::min(begin, corners));
    count = std::max(0, std::min(end, corners) - first);
}

bool VboVolume::beginDraw(bool wireframe)
{
    if (!m_volume || !createBuffers())
        return false;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    GLdouble world[16];
    m_frame.getWorldMatrix(world);
    glMultMatrixd(world);
    glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);
    // Line smoothing changes nothing on filled triangles, but with it on Mesa
    // sends every triangle down its slow general path.
    if (!wireframe)
        glDisable(GL_LINE_SMOOTH);
    m_positionBuffer.bind();
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    m_normalBuffer.bind();
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, nullptr);
    m_normalBuffer.release();
    return true;
}

void VboVolume::endDraw()
{
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
}

void VboVolume::draw(bool wireframe, bool byMaterial)
{
    if (!beginDraw(wireframe))
        return;
    const int corners = int(m_volume->faces.size()) * 3;
    if (!byMaterial || m_outOfRange || m_volume->materials.empty()) {
        glDrawArrays(GL_TRIANGLES, 0, corners);
    } else {
        GLfloat current[4];
        glGetFloatv(GL_CURRENT_COLOR, current);
        // Ranges that follow each other in one colour go in one call: an
        // object of a hundred thousand volumes of one material is one draw,
        // not a hundred thousand.
        // 0: the current colour; else the material's, with a bit of its own.
        auto colourOf = [](const VolumeMaterial& m) {
            if (m.materialId < 0)
                return uint32_t(0);
            return uint32_t(1) << 24 | uint32_t(GLubyte(m.color.red())) << 16 | uint32_t(GLubyte(m.color.green())) << 8
                | uint32_t(GLubyte(m.color.blue()));
        };
        int runFirst = 0, runCount = 0;
        uint32_t runColour = 0;
        auto flush = [&] {
            if (runCount <= 0)
                return;
            if (runColour == 0)
                glColor4fv(current);
            else
                glColor3ub(GLubyte(runColour >> 16), GLubyte(runColour >> 8), GLubyte(runColour));
            glDrawArrays(GL_TRIANGLES, runFirst, runCount);
            runCount = 0;
        };
        for (int k = 0; k < int(m_volume->materials.size()); ++k) {
            int first = 0, count = 0;
            materialRange(k, first, count);
            if (count <= 0)
                continue;
            const uint32_t colour = colourOf(m_volume->materials[size_t(k)]);
            if (runCount > 0 && (colour != runColour || first != runFirst + runCount))
                flush();
            if (runCount == 0) {
                runFirst = first;
                runColour = colour;
            }
            runCount += count;
        }
        flush();
        glColor4fv(current);
    }
    endDraw();
}

void VboVolume::drawOnFBO(int modelIndex)
{
    if (!beginDraw(false))
        return;
    const int records = std::max<int>(1, int(m_volume->materials.size()));
    for (int k = 0; k < records; ++k) {
        const std::array<uint8_t, 3> c = pickingColor(modelIndex, k);
        glColor3ub(c[0], c[1], c[2]);
        int first = 0, count = int(m_volume->faces.size()) * 3;
        if (!m_volume->materials.empty())
            materialRange(k, first, count);
        if (count > 0)
            glDrawArrays(GL_TRIANGLES, first, count);
    }
    endDraw();
}

void VboVolume::drawPart(int part, bool wireframe)
{
    if (part < 0 || part >= materialCount() || !hasBuffers())
        return;
    if (!beginDraw(wireframe))
        return;
    int first = 0, count = 0;
    materialRange(part, first, count);
    if (count > 0)
        glDrawArrays(GL_TRIANGLES, first, count);
    endDraw();
}
