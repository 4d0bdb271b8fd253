/*
 * Holds two independent analyses of one model and the vertex data to draw them. For thickness,
 * slicing cuts the layers, calcThickness measures each outline vertex, and assignPolygonColor
 * turns the values into colours. For overhang, initializeOverhang stores one normal per face and
 * calcOverhangeRegion compares them with an angle. Vertices and colours are flat arrays that match
 * by position alone, so whatever fills them has to walk layers, parts, polygons and points in the
 * same order. The dirty flags mark arrays that have been refilled.
 */
#include "analysis/zoltVolumeAnalysis.h"
#include "viewer/VboVolume.h"

#include "analysis/AnalysisHost.h"
#include "analysis/AnalysisView.h"
#include "analysis/ModelLayers.h"
#include "analysis/ThicknessMeasure.h"
#include "engine/ConfigSettings.h"
#include "engine/RegionFailure.h"
#include "model/zoltVolume.h"
#include "profiles/ProfileToConfig.h"
#include "slicer/ProgressSink.h"
#include "slicer/zoltDataStorage.h"

#include <QObject>
#include <QOpenGLContext>
#include <algorithm>
#include <cmath>
#include <cstdio>

#ifdef _OPENMP
#include <omp.h>
#endif

// Angle and axis are paired by index: no turn, upside down, then a quarter turn each way about x
// and about y, which brings each of the model's six sides to the bottom once. Stored candidate
// indices depend on this order.
const double zoltVolumeAnalysis::candidateAngles[candidateCount] = {0, 180, 90, -90, 90, -90};
const double zoltVolumeAnalysis::candidateAxes[candidateCount][3] = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0},
                                                                      {1, 0, 0}, {0, 1, 0}, {0, 1, 0}};

zoltVolumeAnalysis::zoltVolumeAnalysis()
    : m_contourVertexBuffer(QOpenGLBuffer::VertexBuffer)
    , m_contourColorBuffer(QOpenGLBuffer::VertexBuffer)
    , m_overhangColorBuffer(QOpenGLBuffer::VertexBuffer)
{
}

zoltVolumeAnalysis::~zoltVolumeAnalysis()
{
    releaseContourBuffers();
    releaseOverhangBuffer();
}

void zoltVolumeAnalysis::releaseContourBuffers()
{
    // With nothing created the view is not touched at all, so an object that never drew can be
    // destroyed without a context.
    if (!m_contourVertexBuffer.isCreated() && !m_contourColorBuffer.isCreated())
        return;
    // Freed with the view's context current, where they were made.
    const bool current = m_view && m_view->makeViewCurrent();
    m_contourVertexBuffer.destroy();
    m_contourColorBuffer.destroy();
    if (current)
        m_view->doneViewCurrent();
}

void zoltVolumeAnalysis::releaseOverhangBuffer()
{
    if (!m_overhangColorBuffer.isCreated())
        return;
    const bool current = m_view && m_view->makeViewCurrent();
    m_overhangColorBuffer.destroy();
    if (current)
        m_view->doneViewCurrent();
}

void zoltVolumeAnalysis::clear()
{
    // The buffers go first because releasing them needs m_view, which is cleared next. Face
    // normals, overhang flags and the overhang buffer are kept.
    releaseContourBuffers();
    m_host = nullptr;
    m_view = nullptr;
    m_volume = nullptr;
    m_thickness.clear();
    m_normals.clear();
    m_contourVertices.clear();
    m_contourColors.clear();
    m_contourRanges.clear();
    m_contourVerticesDirty = m_contourColorsDirty = false;
}

void zoltVolumeAnalysis::slicing()
{
    // The mesh is placed exactly as for slicing, so both see the same model.
    if (!m_host || !m_volume || !placeModelForCutting(*m_host, *m_volume))
        return;
    cutModelIntoLayers(*m_host, *m_volume);
}

bool zoltVolumeAnalysis::calcThickness()
{
    if (!m_volume)
        return false;
    std::vector<SliceLayer>& layers = m_volume->layers;
    const int count = int(layers.size());
    ProgressSink* sink = m_host ? m_host->progressSink(QObject::tr("Calculating..")) : nullptr;
    if (sink) {
        sink->begin(QObject::tr("Calculating Thickness.."), count);
        sink->setValue(0);
    }
    // Both outer vectors get their full size before the threads start. Each thread then fills just
    // the element of its own layer, so no lock is needed and nothing is reallocated under another
    // thread.
    m_thickness.assign(size_t(count), {});
    m_normals.assign(size_t(count), {});

    auto measure = [&](int L) {
        const SliceLayer& layer = layers[size_t(L)];
        m_thickness[size_t(L)].resize(layer.parts.size());
        m_normals[size_t(L)].resize(layer.parts.size());
        for (size_t p = 0; p < layer.parts.size(); ++p)
            thickness::calcPartThickness(layer.parts[p].outline, m_thickness[size_t(L)][p], m_normals[size_t(L)][p],
                                         !m_plainSearch);
    };

    // Layers are measured in batches on all threads; the cancel button is
    // polled after each layer in order, so one thread behaves exactly as the
    // plain layer loop.
#ifdef _OPENMP
    const int threads = std::max(1, omp_get_max_threads());
#else
    const int threads = 1;
#endif
    // With 8 threads a batch holds 32 layers. A larger batch keeps the threads busier but makes a
    // cancel wait longer, since the button is polled between batches.
    const int batch = threads == 1 ? 1 : threads * 4;
    try {
        for (int L = 0; L < count;) {
            const int stop = std::min(count, L + batch);
            engine::RegionFailure failure;
#pragma omp parallel for schedule(dynamic, 1) if (stop - L > 1)
            for (int k = L; k < stop; ++k)
                failure.guard([&] { measure(k); });
            failure.rethrow();
            // This inner loop is what advances L for the outer one. It runs outside the parallel
            // region, so the sink is used from the calling thread alone.
            for (; L < stop; ++L) {
                if (sink && sink->wasCanceled()) {
                    std::printf("canceled!\n");
                    std::fflush(stdout);
                    sink->end();
                    // A cancel leaves the measured layers in m_thickness and the remaining ones
                    // empty, and the contour vertices are not rebuilt; the false return tells the
                    // caller not to use them.
                    return false;
                }
                if (sink)
                    sink->setValue(L);
            }
        }
    } catch (const std::bad_alloc&) {
        // The display closes as at a cancel; the caller tells the user.
        if (sink)
            sink->end();
        throw;
    }
    if (sink)
        sink->end();
    updateBufferData_vertex_thickness();
    return true;
}

void zoltVolumeAnalysis::updateBufferData_vertex_thickness()
{
    m_contourVertices.clear();
    m_contourRanges.clear();
    if (!m_volume)
        return;
    int first = 0;
    for (const SliceLayer& layer : m_volume->layers) {
        // Layer heights and outline points are in micrometres and the drawn vertices in
        // millimetres.
        const float z = float(layer.sliceZ * 0.001);
        for (const SliceLayerPart& part : layer.parts) {
            for (const ClipperLib::Path& path : part.outline.paths()) {
                for (const ClipperLib::IntPoint& p : path) {
                    m_contourVertices.push_back(float(p.X * 0.001));
                    m_contourVertices.push_back(float(p.Y * 0.001));
                    m_contourVertices.push_back(z);
                }
                // A range holds the first vertex and the vertex count, not float offsets: polygons
                // of 4 and 6 points give {0, 4} and {4, 6}. An empty polygon still gets a range,
                // as thicknessFitsModel expects one per polygon.
                m_contourRanges.push_back({first, int(path.size())});
                first += int(path.size());
            }
        }
    }
    m_contourVerticesDirty = true;
}

// Colours each vertex blue when its thickness reaches the minimum and red below it; a value equal
// to the minimum is blue. It works from the stored thickness, so a new minimum needs no new
// measurement. Finally it prints the total length of thin outline.
void zoltVolumeAnalysis::assignPolygonColor(double minimum)
{
    const QColor blue = QColor::fromHsv(240, 255, 255, 255).toRgb();
    const QColor red(255, 0, 0, 255);
    m_colors.assign(m_thickness.size(), {});
    for (size_t L = 0; L < m_thickness.size(); ++L) {
        m_colors[L].resize(m_thickness[L].size());
        for (size_t p = 0; p < m_thickness[L].size(); ++p) {
            m_colors[L][p].resize(m_thickness[L][p].size());
            for (size_t q = 0; q < m_thickness[L][p].size(); ++q) {
                const std::vector<double>& values = m_thickness[L][p][q];
                std::vector<QColor>& colors = m_colors[L][p][q];
                colors.resize(values.size());
                for (size_t i = 0; i < values.size(); ++i)
                    colors[i] = values[i] >= minimum ? blue : red;
            }
        }
    }
    updateBufferData_color_thickness();
    std::printf("%lf mm\n", calcThinPolyline(minimum));
    std::fflush(stdout);
}

void zoltVolumeAnalysis::updateBufferData_color_thickness()
{
    m_contourColors.clear();
    for (const auto& layer : m_colors)
        for (const auto& part : layer)
            for (const auto& polygon : part)
                for (const QColor& c : polygon) {
                    // Three floats per vertex, in the order in which
                    // updateBufferData_vertex_thickness wrote the positions. The alpha value is
                    // dropped.
                    m_contourColors.push_back(float(c.redF()));
                    m_contourColors.push_back(float(c.greenF()));
                    m_contourColors.push_back(float(c.blueF()));
                }
    m_contourColorsDirty = true;
}

double zoltVolumeAnalysis::calcThinPolyline(double minimum) const
{
    if (!m_volume)
        return 0.0;
    double length = 0.0;
    const std::vector<SliceLayer>& layers = m_volume->layers;
    // The limits on both sides keep the walk in range if the layers no longer match the
    // measurement.
    for (size_t L = 0; L < layers.size() && L < m_thickness.size(); ++L) {
        for (size_t p = 0; p < layers[L].parts.size() && p < m_thickness[L].size(); ++p) {
            const ClipperLib::Paths& paths = layers[L].parts[p].outline.paths();
            for (size_t q = 0; q < paths.size() && q < m_thickness[L][p].size(); ++q) {
                const ClipperLib::Path& path = paths[q];
                const std::vector<double>& values = m_thickness[L][p][q];
                const size_t n = std::min(path.size(), values.size());
                for (size_t k = 0; k < n; ++k) {
                    // The remainder joins the last vertex to the first, as outlines are closed. An
                    // edge counts when both its ends are thin: on a 10 mm square with three thin
                    // corners two edges count, giving 20 mm.
                    const size_t next = (k + 1) % n;
                    if (values[k] < minimum && values[next] < minimum) {
                        const double dx = (path[next].X - path[k].X) * 0.001;
                        const double dy = (path[next].Y - path[k].Y) * 0.001;
                        length += std::sqrt(dx * dx + dy * dy);
                    }
                }
            }
        }
    }
    return length;
}

// Tells whether the thickness and the drawing arrays still have the shape of the model's current
// layers, down to the points of each polygon. Counts are compared, not coordinates, so layers that
// moved but kept their counts still pass.
bool zoltVolumeAnalysis::thicknessFitsModel() const
{
    if (!m_volume || m_thickness.size() != m_volume->layers.size())
        return false;
    size_t points = 0, polygons = 0;
    for (size_t L = 0; L < m_thickness.size(); ++L) {
        const SliceLayer& layer = m_volume->layers[L];
        if (m_thickness[L].size() != layer.parts.size())
            return false;
        for (size_t p = 0; p < layer.parts.size(); ++p) {
            const ClipperLib::Paths& paths = layer.parts[p].outline.paths();
            if (m_thickness[L][p].size() != paths.size())
                return false;
            for (size_t q = 0; q < paths.size(); ++q) {
                if (m_thickness[L][p][q].size() != paths[q].size())
                    return false;
                points += paths[q].size();
                ++polygons;
            }
        }
    }
    return m_contourRanges.size() == polygons && m_contourVertices.size() == points * 3
        && m_contourColors.size() == points * 3;
}

bool zoltVolumeAnalysis::overhangFitsModel() const
{
    if (!m_volume)
        return false;
    const size_t faces = m_volume->faces.size();
    // Each face has three corners with three colour floats each, hence nine.
    return m_faceNormals.size() == faces && m_overhangFlags.size() == faces && m_overhangColors.size() == faces * 9;
}

void zoltVolumeAnalysis::initializeOverhang()
{
    updateFaceNormals();
}

// Stores one unit normal per face, computed from the vertices as they are now. It has to run again
// after the mesh is turned or replaced, because calcOverhangeRegion uses the stored normals. A
// face without area gets a zero normal and is not flagged for angles from 0 to 90.
void zoltVolumeAnalysis::updateFaceNormals()
{
    m_faceNormals.assign(m_volume ? m_volume->faces.size() : 0, QVector3D(0, 0, 0));
    if (!m_volume)
        return;
    const std::vector<VolumeVertex>& v = m_volume->vertices;
    for (size_t i = 0; i < m_volume->faces.size(); ++i) {
        const VolumeFace& f = m_volume->faces[i];
        const Point3& pa = v[size_t(f.vertexIndex[0])].point;
        const Point3& pb = v[size_t(f.vertexIndex[1])].point;
        const Point3& pc = v[size_t(f.vertexIndex[2])].point;
        const QVector3D a(float(pa.x), float(pa.y), float(pa.z));
        const QVector3D b(float(pb.x), float(pb.y), float(pb.z));
        const QVector3D c(float(pc.x), float(pc.y), float(pc.z));
        // A face lying on the plate never overhangs.
        if (a.z() < 1 && b.z() < 1 && c.z() < 1)
            m_faceNormals[i] = QVector3D(0, 0, 1);
        else
            m_faceNormals[i] = QVector3D::crossProduct(b - a, c - b).normalized();
    }
}

void zoltVolumeAnalysis::calcOverhangeRegion(double angle)
{
    // The downward part of a unit normal is the sine of the face's lean from the vertical. At 45
    // degrees s is about 0.707: a face looking straight down gives 1 and is flagged, a vertical
    // wall gives 0 and is not. At 90 degrees s is 1 and even the downward face stays unflagged.
    const double s = std::sin(M_PI * angle / 180.0);
    m_overhangFlags.assign(m_faceNormals.size(), false);
    for (size_t i = 0; i < m_faceNormals.size(); ++i)
        m_overhangFlags[i] = -double(m_faceNormals[i].z()) > s;
    updateBufferData_color_overhang();
}

void zoltVolumeAnalysis::updateBufferData_color_overhang()
{
    m_overhangColors.clear();
    if (!m_volume)
        return;
    const size_t faces = m_volume->faces.size();
    m_overhangColors.reserve(faces * 9);
    for (size_t i = 0; i < faces; ++i) {
        // A face without a flag counts as not overhanging. All three corners get the same colour,
        // so each triangle is drawn in one flat colour.
        const bool red = i < m_overhangFlags.size() && m_overhangFlags[i];
        for (int corner = 0; corner < 3; ++corner) {
            m_overhangColors.push_back(red ? 1.0f : 0.0f);
            m_overhangColors.push_back(0.0f);
            m_overhangColors.push_back(red ? 0.0f : 1.0f);
        }
    }
    m_overhangColorsDirty = true;
}

// Returns the flagged area in square millimetres. As a side effect it replaces the flags and
// colours with those for this angle, so whatever was shown for another angle is lost. The face
// normals must already be up to date.
double zoltVolumeAnalysis::calcOverhangArea(double angle)
{
    calcOverhangeRegion(angle);
    if (!m_volume)
        return 0.0;
    double area = 0.0;
    const std::vector<VolumeVertex>& v = m_volume->vertices;
    for (size_t i = 0; i < m_overhangFlags.size() && i < m_volume->faces.size(); ++i) {
        if (!m_overhangFlags[i])
            continue;
        const VolumeFace& f = m_volume->faces[i];
        const Point3& a = v[size_t(f.vertexIndex[0])].point;
        const Point3& b = v[size_t(f.vertexIndex[1])].point;
        const Point3& c = v[size_t(f.vertexIndex[2])].point;
        // Converting to double before subtracting avoids overflow in the coordinate type.
        const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
        const double wx = double(c.x) - b.x, wy = double(c.y) - b.y, wz = double(c.z) - b.z;
        const double cx = uy * wz - uz * wy, cy = uz * wx - ux * wz, cz = ux * wy - uy * wx;
        // Half the length of the cross product is the triangle's area, and the two factors convert
        // square micrometres. Two legs of 10000 at a right angle give 100000000, which becomes 50
        // square millimetres.
        area += std::sqrt(cx * cx + cy * cy + cz * cz) * 0.001 * 0.001 / 2.0;
    }
    return area;
}

void zoltVolumeAnalysis::rotateModelSelected(AnalysisHost* host, AnalysisView* view, int modelIndex, int candidate)
{
    if (!host || !view || modelIndex < 0 || modelIndex > int(host->plate().volumes.size()) - 1 || candidate < 0
        || candidate >= candidateCount)
        return;
    zoltVolume* model = host->plate().getVolume(modelIndex);
    if (!model)
        return;
    setMainWindow(host, view);
    setVolume(model);
    // The orientation is saved before the turn, so loadOrientation can bring the model back to it.
    model->vbo->saveCurrentOrientation();
    // The measurements belong to the old orientation and are dropped. This also unsets host and
    // view, so just the model is set again, and slicing does nothing until a host is given once
    // more.
    clear();
    setVolume(model);
    const double* axis = candidateAxes[candidate];
    // The turn is applied on top of the current orientation, whereas optimize reloads the saved
    // one first. The result matches a candidate's picture if the model stands as it did when
    // optimize ran.
    view->rotateSelected(candidateAngles[candidate], axis[0], axis[1], axis[2]);
    view->dropSelectedOnPlatform();
    view->repaintView();
}
