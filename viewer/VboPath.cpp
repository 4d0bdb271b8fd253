/*
 * Turns a layer's paths into one flat vertex list, uploads it to a GL buffer and draws slices of
 * it with fixed-function GL, coloured from a shared table. A layer handed to VboPath::update
 * passes through buildLayerVertices into a VboLayer, whose vertices wait on the CPU until a
 * context is current, at the latest in drawInPlace. Drawing first makes a plan of layer indices
 * and styles, then walks it inside one save and restore of the GL state. The layers point into the
 * colour table of the VboPath that owns them, so ownership and table must move together.
 * VboPolygon is a separate, simpler buffer that shares none of this.
 */
#include "viewer/VboPath.h"

#include <GL/gl.h>
#include <QOpenGLContext>
#include <algorithm>

// The draw calls pass a stride of 0, so GL steps exactly three floats per vertex; padding in
// QVector3D would shift every vertex after the first.
static_assert(sizeof(QVector3D) == 3 * sizeof(float), "vertex lists upload QVector3D arrays as packed floats");

namespace {

typedef void(APIENTRY* MultiDrawArrays)(GLenum mode, const GLint* first, const GLsizei* count, GLsizei drawcount);

// Resolved once per context: the entry point is not part of the GL 1.1 library interface.
MultiDrawArrays multiDrawArrays()
{
    static QOpenGLContext* resolvedFor = nullptr;
    static MultiDrawArrays fn = nullptr;
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    if (!ctx)
        return nullptr;
    // The cached pointer serves all layers and is looked up again when another context is current.
    // A null result is cached too, and drawInPlace then issues one glDrawArrays per strip.
    if (ctx != resolvedFor) {
        fn = reinterpret_cast<MultiDrawArrays>(ctx->getProcAddress("glMultiDrawArrays"));
        resolvedFor = ctx;
    }
    return fn;
}

bool isSegmentType(int type)
{
    return type == engine::PATH_TRAVEL || type == engine::PATH_SKIN || type == engine::PATH_FILL
        || type == engine::PATH_SUPPORT;
}

bool isStripType(int type)
{
    return type == engine::PATH_SKIRT || type == engine::PATH_WALL_INNER || type == engine::PATH_WALL_OUTER;
}

QVector3D vertexOf(const FPoint3& p)
{
    return QVector3D(float(p.x), float(p.y), float(p.z));
}

} // namespace

// Counts first, then fills through cursors. A skin run of 4 points and a wall run of 5 give skin 2
// * 3 = 6 vertices at 0, the other ranges empty at 6, and the strip at 6 with 5 vertices, 11 in
// all.
LayerVertices buildLayerVertices(const engine::LayerPathG& paths)
{
    LayerVertices out;
    // Sizes first, so the list is allocated once.
    int segmentCount[4] = {0, 0, 0, 0}; // skin, fill, support, travel
    int stripVertices = 0;
    // The numbers returned index segmentCount, ranges and cursor alike, so all three keep this
    // order. Callers test isSegmentType first, which leaves travel as the only type that reaches
    // the default.
    auto slot = [](int type) {
        switch (type) {
        case engine::PATH_SKIN: return 0;
        case engine::PATH_FILL: return 1;
        case engine::PATH_SUPPORT: return 2;
        default: return 3;
        }
    };
    for (const engine::PathG& run : paths) {
        const int n = int(run.points.size());
        if (isSegmentType(run.type) && n >= 2)
            segmentCount[slot(run.type)] += 2 * (n - 1);
        else if (isStripType(run.type) && n >= 2)
            stripVertices += n;
    }
    LayerVertices::Range* ranges[4] = {&out.skin, &out.fill, &out.support, &out.travel};
    int first = 0;
    for (int k = 0; k < 4; ++k) {
        ranges[k]->first = first;
        ranges[k]->count = segmentCount[k];
        first += segmentCount[k];
    }
    out.vertices.resize(size_t(first + stripVertices));
    int cursor[4] = {out.skin.first, out.fill.first, out.support.first, out.travel.first};
    int stripCursor = first;
    for (const engine::PathG& run : paths) {
        const int n = int(run.points.size());
        // The counting pass leaves out the same short runs; if the two tests differed, a cursor
        // would run into the next range or past the end of the list.
        if (n < 2)
            continue;
        if (isSegmentType(run.type)) {
            int& c = cursor[slot(run.type)];
            for (int k = 0; k + 1 < n; ++k) {
                out.vertices[size_t(c++)] = vertexOf(run.points[size_t(k)]);
                out.vertices[size_t(c++)] = vertexOf(run.points[size_t(k + 1)]);
            }
        } else if (isStripType(run.type)) {
            // Only a strip run of another type starts a new group; segment runs in between do not.
            // Outer wall, fill, outer wall, inner wall gives two groups, the first with two
            // strips.
            if (out.strips.empty() || out.strips.back().type != run.type) {
                out.strips.emplace_back();
                out.strips.back().type = run.type;
            }
            out.strips.back().firsts.push_back(stripCursor);
            out.strips.back().counts.push_back(n);
            for (const FPoint3& p : run.points)
                out.vertices[size_t(stripCursor++)] = vertexOf(p);
        }
    }
    return out;
}

VboLayer::VboLayer(const QVector3D* colorTable)
    : m_colors(colorTable)
    , m_buffer(QOpenGLBuffer::VertexBuffer)
{
}

VboLayer::~VboLayer()
{
    clearBufferData();
}

void VboLayer::updateBufferData(const engine::LayerPathG& paths, bool uploadNow)
{
    clearBufferData();
    m_layout = buildLayerVertices(paths);
    m_waiting = true;
    if (uploadNow && QOpenGLContext::currentContext())
        upload();
}

bool VboLayer::upload()
{
    if (!m_waiting)
        return m_buffer.isCreated();
    if (!QOpenGLContext::currentContext())
        return false;
    // A failure here leaves m_waiting set and the vertices in place, so the next draw tries again.
    if (!m_buffer.create() || !m_buffer.bind())
        return false;
    m_buffer.allocate(m_layout.vertices.data(), int(m_layout.vertices.size() * sizeof(QVector3D)));
    m_buffer.release();
    // Nothing of the paths stays on the CPU side once the buffer holds them.
    std::vector<QVector3D>().swap(m_layout.vertices);
    m_waiting = false;
    return true;
}

void VboLayer::clearBufferData()
{
    if (m_buffer.isCreated())
        m_buffer.destroy();
    m_layout = LayerVertices();
    m_waiting = false;
}

// Two vertices make one segment, and a strip of n points makes n - 1 lines: 6 skin vertices and a
// strip of 5 points count 3 + 4 = 7. Travel is left out because the lower style does not draw it.
// The ranges and counts outlive the upload, so this works at any time after the build.
int VboLayer::lowerLineCount() const
{
    int n = (m_layout.skin.count + m_layout.fill.count + m_layout.support.count) / 2;
    for (const LayerVertices::StripGroup& g : m_layout.strips)
        for (int count : g.counts)
            n += count - 1;
    return n;
}

void VboLayer::drawSegments(const LayerVertices::Range& range, int colorEntry)
{
    if (range.count <= 0)
        return;
    const QVector3D& c = m_colors[colorEntry];
    glColor3d(c.x(), c.y(), c.z());
    glDrawArrays(GL_LINES, range.first, range.count);
}

void VboLayer::draw(bool travel, bool lower, bool top)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glPushMatrix();
    drawInPlace(travel, lower, top);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
}

// Line width, colour and smoothing are left changed on return, so the caller must have saved the
// attributes, as draw and drawLayers do.
void VboLayer::drawInPlace(bool travel, bool lower, bool top)
{
    if (m_waiting)
        upload();
    if (!m_buffer.isCreated() || !m_colors)
        return;
    m_buffer.bind();
    glEnableClientState(GL_VERTEX_ARRAY);
    // With a buffer bound the null pointer means offset 0 in that buffer, so the bind has to come
    // first.
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    MultiDrawArrays multi = multiDrawArrays();
    auto drawStrips = [&](int colourOffset) {
        for (const LayerVertices::StripGroup& g : m_layout.strips) {
            // The table holds two sets of 11 entries: a type's top colour is at its own number,
            // its lower colour 11 further on. Travel uses the second set as well.
            const QVector3D& c = m_colors[g.type + colourOffset];
            glColor3d(c.x(), c.y(), c.z());
            if (multi) {
                multi(GL_LINE_STRIP, g.firsts.data(), g.counts.data(), GLsizei(g.firsts.size()));
            } else {
                for (size_t k = 0; k < g.firsts.size(); ++k)
                    glDrawArrays(GL_LINE_STRIP, g.firsts[k], g.counts[k]);
            }
        }
    };
    if (top) {
        glLineWidth(3.0f);
        drawSegments(m_layout.skin, engine::PATH_SKIN);
        drawSegments(m_layout.fill, engine::PATH_FILL);
        drawSegments(m_layout.support, engine::PATH_SUPPORT);
        drawStrips(0);
    }
    if (lower) {
        glLineWidth(1.0f);
        drawSegments(m_layout.skin, engine::PATH_SKIN + 11);
        drawSegments(m_layout.fill, engine::PATH_FILL + 11);
        drawSegments(m_layout.support, engine::PATH_SUPPORT + 11);
        drawStrips(11);
    }
    if (travel) {
        glLineWidth(1.0f);
        glEnable(GL_LINE_SMOOTH);
        drawSegments(m_layout.travel, engine::PATH_TRAVEL + 11);
        glDisable(GL_LINE_SMOOTH);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    m_buffer.release();
}

VboPath::VboPath()
{
    static const float table[ColorCount][3] = {
        {0, 0, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}, {1, 0, 0}, {0, 0.5f, 0}, {0, 0, 1}, {0.1f, 0.1f, 0.1f},
        {0.4f, 0, 0}, {1, 1, 0}, {1, 1, 0}, {0, 0, 0}, {0, 0.8f, 0.8f}, {0.8f, 0, 0.8f}, {0.8f, 0.8f, 0},
        {0.5f, 0, 0}, {0, 1, 0}, {0, 0, 0.8f}, {0.5f, 0, 0}, {0.5f, 0, 0}, {0.8f, 0.8f, 0}, {0.8f, 0.8f, 0},
    };
    for (int i = 0; i < ColorCount; ++i)
        m_colors[i] = QVector3D(table[i][0], table[i][1], table[i][2]);
}

VboPath::~VboPath()
{
    clear();
}

bool VboPath::makeViewCurrent()
{
    if (!m_makeCurrent)
        return QOpenGLContext::currentContext() != nullptr;
    return m_makeCurrent();
}

void VboPath::update(engine::GCodeExport& exporter)
{
    update(exporter.layerPaths);
}

// The list order is the order of the calls, and a layer's place in it is the index that the draw
// plans use.
void VboPath::update(const engine::LayerPathG& paths)
{
    auto layer = std::make_unique<VboLayer>(m_colors);
    // Without the view's context the layer waits for the view's first draw.
    layer->updateBufferData(paths, makeViewCurrent());
    m_layers.push_back(std::move(layer));
    ++m_stamp;
}

// With count 5 of 8 layers, 0 and 1 are lower, 2 to 4 are top, and 4 alone may carry travel. A
// count below 1 still shows the first layer, and one above the total is cut to it.
std::vector<VboPath::LayerDraw> VboPath::drawPlan(int count, int layers, bool showTravel)
{
    std::vector<LayerDraw> plan;
    if (layers <= 0)
        return plan;
    if (count > layers)
        count = layers;
    if (count < 1)
        count = 1;
    for (int i = 0; i + 1 < count; ++i) {
        const bool lower = i < count - 3;
        plan.push_back({i, lower, !lower, false});
    }
    plan.push_back({count - 1, false, true, showTravel});
    return plan;
}

void VboPath::draw(int count)
{
    drawLower(0, lowerCount(count));
    drawTop(count);
}

// Must agree with the lower test in drawPlan, or draw would skip a layer or draw it in both
// styles. Count 5 gives 2, and counts up to 3 give 0.
int VboPath::lowerCount(int count) const
{
    if (m_layers.empty())
        return 0;
    return std::max(0, std::min(count, layerCount()) - 3);
}

std::vector<int> VboPath::thinnedLower(int to, long long maxLines) const
{
    to = std::min(to, layerCount());
    long long lines = 0;
    for (int i = 0; i < to; ++i)
        lines += m_layers[size_t(i)]->lowerLineCount();
    // Rounding up keeps the stride large enough: 10 layers of 1000 lines with maxLines 3000 give
    // 12999 / 3000 = 4, so layers 9, 5 and 1 are kept. A maxLines of 0 or less turns thinning off.
    const long long stride = maxLines > 0 && lines > maxLines ? (lines + maxLines - 1) / maxLines : 1;
    std::vector<int> layers;
    for (long long i = to - 1; i >= 0; i -= stride)
        layers.push_back(int(i));
    std::reverse(layers.begin(), layers.end());
    return layers;
}

void VboPath::drawLowerLayers(const std::vector<int>& layers)
{
    std::vector<LayerDraw> plan;
    plan.reserve(layers.size());
    // Indices outside the stack are dropped here because drawLayers uses them unchecked.
    for (int i : layers)
        if (i >= 0 && i < layerCount())
            plan.push_back({i, true, false, false});
    drawLayers(plan);
}

void VboPath::drawLower(int from, int to)
{
    to = std::min(to, layerCount());
    if (from >= to)
        return;
    std::vector<LayerDraw> plan;
    for (int i = std::max(0, from); i < to; ++i)
        plan.push_back({i, true, false, false});
    drawLayers(plan);
}

void VboPath::drawTop(int count)
{
    std::vector<LayerDraw> plan = drawPlan(count, layerCount(), m_showTravel);
    plan.erase(std::remove_if(plan.begin(), plan.end(), [](const LayerDraw& d) { return d.lower; }), plan.end());
    drawLayers(plan);
}

void VboPath::drawLayers(const std::vector<LayerDraw>& plan)
{
    if (plan.empty())
        return;
    // One save and restore around all layers: saving the whole state per layer costs more than drawing it.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glPushMatrix();
    for (const LayerDraw& d : plan)
        m_layers[size_t(d.layer)]->drawInPlace(d.travel, d.lower, d.top);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
}

void VboPath::clear()
{
    if (m_layers.empty())
        return;
    // Destroying the layers deletes their GL buffers, so the context that holds them is made
    // current first.
    makeViewCurrent();
    m_layers.clear();
    ++m_stamp;
}

void VboPath::takeLayers(VboPath& other)
{
    // Without this test, clear would drop the very layers that are to be taken.
    if (&other == this)
        return;
    clear();
    m_layers.swap(other.m_layers);
    // The layers still point at the other object's table, which would dangle once that object is
    // gone.
    for (const std::unique_ptr<VboLayer>& layer : m_layers)
        layer->setColorTable(m_colors);
    ++m_stamp;
}

void VboPath::setColor(float r, float g, float b, int index)
{
    if (index < 0 || index >= ColorCount)
        return;
    // Takes components from 0 to 255 and stores 0 to 1, so 255 becomes 1.0. The layers read the
    // table as they draw, so no upload is needed, only a new stamp.
    m_colors[index] = QVector3D(r / 255.0f, g / 255.0f, b / 255.0f);
    ++m_stamp;
}

VboPolygon::VboPolygon()
    : m_buffer(QOpenGLBuffer::VertexBuffer)
{
}

VboPolygon::~VboPolygon()
{
    clear();
}

void VboPolygon::updateBufferData(engine::PolygonRef polygon, int z)
{
    clear();
    std::vector<QVector3D> pts;
    pts.reserve(polygon.size());
    // Dividing by 1000.0 keeps the fraction: 1500 becomes 1.5 mm.
    for (uint32_t i = 0; i < polygon.size(); ++i)
        pts.emplace_back(float(polygon[i].X / 1000.0), float(polygon[i].Y / 1000.0), float(z / 1000.0));
    // Unlike a VboLayer, the polygon keeps no points for later: without a current context the
    // count stays 0 and draw does nothing until this is called again.
    if (!QOpenGLContext::currentContext() || !m_buffer.create() || !m_buffer.bind())
        return;
    m_buffer.allocate(pts.data(), int(pts.size() * sizeof(QVector3D)));
    m_buffer.release();
    m_count = int(pts.size());
}

void VboPolygon::draw()
{
    if (!m_buffer.isCreated() || m_count <= 0)
        return;
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    m_buffer.bind();
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    // The loop joins the last point to the first, so the closing point is not stored twice. Colour
    // and line width are whatever the caller has set.
    glDrawArrays(GL_LINE_LOOP, 0, m_count);
    glDisableClientState(GL_VERTEX_ARRAY);
    m_buffer.release();
    glPopClientAttrib();
}

void VboPolygon::clear()
{
    if (m_buffer.isCreated())
        m_buffer.destroy();
    m_count = 0;
}
