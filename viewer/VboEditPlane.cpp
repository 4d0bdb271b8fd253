/*
 * Keeps the OpenGL buffers of a support editing plane: a coloured mesh over the occupied grid
 * cells, a vertical line for each support point that is on, and the model outlines.
 * updateBufferData rebuilds everything for a height and ends in updateColorData, which remakes
 * colours and pins; updateCells afterwards patches a rectangle of cells in place. Vertices and
 * colours are numbered column by column through m_pointOfCell, pins lie row by row with their
 * starts in m_pinRowStart, and the partial updates depend on both orders. Without a current
 * context the copies in memory are still updated, but nothing is uploaded.
 */
#include "viewer/VboEditPlane.h"

#include "slicer/SupportEditor.h"
#include "slicer/SupportStorage.h"

#include <GL/gl.h>
#include <QOpenGLContext>
#include <QVector3D>
#include <QVector4D>
#include <algorithm>

namespace {
// Without a current context the buffer is left as it is; one that was never created makes draw
// stop before using it. Empty data still creates a buffer, with nothing in it.
template <typename T>
void upload(QOpenGLBuffer& buffer, const std::vector<T>& data)
{
    if (!QOpenGLContext::currentContext())
        return;
    if (!buffer.isCreated() && !buffer.create())
        return;
    buffer.bind();
    buffer.allocate(data.data(), int(data.size() * sizeof(T)));
    buffer.release();
}

void destroy(QOpenGLBuffer& buffer)
{
    if (buffer.isCreated())
        buffer.destroy();
}

// Grid units are micrometres, the result and z millimetres: offset 5000, scale 500 and column 3
// give x 6.5. Widening to 64 bits before multiplying keeps large grids from overflowing.
QVector3D gridPoint(const SupportStorage& s, int col, int row, double z)
{
    return QVector3D(float((s.gridOffset.X + int64_t(col) * s.gridScale) * 0.001),
                     float((s.gridOffset.Y + int64_t(row) * s.gridScale) * 0.001), float(z));
}
} // namespace

VboEditPlane::VboEditPlane()
    : m_vertexBuffer(QOpenGLBuffer::VertexBuffer)
    , m_colorBuffer(QOpenGLBuffer::VertexBuffer)
    , m_indexBuffer(QOpenGLBuffer::IndexBuffer)
    , m_pinBuffer(QOpenGLBuffer::VertexBuffer)
    , m_outlineBuffer(QOpenGLBuffer::VertexBuffer)
{
}

VboEditPlane::~VboEditPlane()
{
    destroyAll();
}

void VboEditPlane::destroyAll()
{
    clear();
    destroy(m_colorBuffer);
    destroy(m_pinBuffer);
}

// Leaves the colour and pin buffers alone: updateColorData replaces those itself. The counts and
// the copies in memory stay too.
void VboEditPlane::clear()
{
    destroy(m_vertexBuffer);
    destroy(m_indexBuffer);
    destroy(m_outlineBuffer);
}

void VboEditPlane::updateBufferData(SupportStorage& storage, SupportEditor& editor, double height)
{
    m_gridWidth = std::max(0, storage.gridWidth);
    m_gridHeight = std::max(0, storage.gridHeight);
    clear();
    const size_t cells = size_t(m_gridWidth) * size_t(m_gridHeight);
    m_pointOfCell.assign(cells, -1);
    // A cell beyond the end of a short occupied list counts as empty.
    auto occupied = [&](int c, int r) {
        const size_t k = size_t(c) + size_t(r) * size_t(m_gridWidth);
        return k < storage.occupied.size() && storage.occupied[k];
    };
    std::vector<QVector3D> points;
    // Columns outside, rows inside: updateColorData must walk the same way so that colour k
    // belongs to point k, and updateCells needs a column's points side by side.
    for (int c = 0; c < m_gridWidth; ++c)
        for (int r = 0; r < m_gridHeight; ++r)
            if (occupied(c, r)) {
                m_pointOfCell[size_t(c) + size_t(r) * size_t(m_gridWidth)] = int(points.size());
                points.push_back(gridPoint(storage, c, r, height));
            }
    std::vector<uint32_t> indices;
    // Only for occupied cells: the -1 of an empty one would become a huge index.
    auto at = [&](int c, int r) { return uint32_t(m_pointOfCell[size_t(c) + size_t(r) * size_t(m_gridWidth)]); };
    // A square needs all four corners and becomes the triangles a-b-e and a-e-d; a full 3 x 3 grid
    // has 4 squares and 24 indices.
    for (int c = 0; c + 1 < m_gridWidth; ++c)
        for (int r = 0; r + 1 < m_gridHeight; ++r)
            if (occupied(c, r) && occupied(c + 1, r) && occupied(c, r + 1) && occupied(c + 1, r + 1)) {
                const uint32_t a = at(c, r), b = at(c + 1, r), d = at(c, r + 1), e = at(c + 1, r + 1);
                indices.insert(indices.end(), {a, b, e, a, e, d});
            }
    std::vector<QVector3D> outline;
    for (uint32_t i = 0; i < storage.modelBoxes.size(); ++i) {
        const ClipperLib::Path& poly = storage.modelBoxes[i].path();
        const size_t n = poly.size();
        for (size_t k = 0; k < n; ++k) {
            // GL_LINES wants both ends of every edge, so a rectangle gives 8 points; the modulo
            // joins the last corner to the first.
            const ClipperLib::IntPoint ends[2] = {poly[k], poly[(k + 1) % n]};
            for (const ClipperLib::IntPoint& p : ends)
                outline.emplace_back(float((storage.gridOffset.X + p.X * storage.gridScale) * 0.001),
                                     float((storage.gridOffset.Y + p.Y * storage.gridScale) * 0.001), float(height));
        }
    }
    upload(m_vertexBuffer, points);
    upload(m_indexBuffer, indices);
    upload(m_outlineBuffer, outline);
    m_pointCount = int(points.size());
    m_indexCount = int(indices.size());
    m_outlinePointCount = int(outline.size());
    m_points = std::move(points);
    m_outline = std::move(outline);
    // Must come last: it reads m_pointCount and m_pointOfCell set above.
    updateColorData(storage, editor, height);
}

QVector4D VboEditPlane::cellColor(const SupportEditor& editor, int col, int row) const
{
    switch (editor.getType(col, row)) {
    case 0: return QVector4D(m_freeColor[0], m_freeColor[1], m_freeColor[2], 0.5f);
    case 1: return QVector4D(0.0f, 0.0f, 255.0f, 1.0f);
    default: return QVector4D(255.0f, 0.0f, 0.0f, 1.0f);
    }
}

// Takes rows row0 up to but not including row1. Each point that is on gives a line from its height
// to that of the point before it in the list, or to 0 for the first: heights 2000 and 5000 with
// only the second on give one line from 5 to 2 mm.
void VboEditPlane::appendPins(const SupportStorage& storage, int row0, int row1, std::vector<QVector3D>& out) const
{
    const size_t end = std::min(size_t(row1) * size_t(m_gridWidth), storage.grid.size());
    for (size_t k = size_t(row0) * size_t(m_gridWidth); k < end; ++k) {
#if defined(__GLIBCXX__)
        // Every cell's points and bits lie in heap blocks of their own: waiting
        // for each in turn made a stroke on a large grid miss the frame.
        if (k + 32 < storage.grid.size() && k + 32 < storage.enabled.size()) {
            __builtin_prefetch(storage.grid[k + 32].data());
            if (!storage.enabled[k + 32].empty())
                __builtin_prefetch(storage.enabled[k + 32].begin()._M_p);
        }
#endif
        const int col = int(k % size_t(m_gridWidth)), row = int(k / size_t(m_gridWidth));
        const std::vector<SupportPoint>& pts = storage.grid[k];
        const std::vector<bool>* bits = k < storage.enabled.size() ? &storage.enabled[k] : nullptr;
        for (size_t l = 0; l < pts.size(); ++l) {
            if (!bits || l >= bits->size() || !(*bits)[l])
                continue;
            out.push_back(gridPoint(storage, col, row, pts[l].z * 0.001));
            out.push_back(gridPoint(storage, col, row, l > 0 ? pts[l - 1].z * 0.001 : 0.0));
        }
    }
}

void VboEditPlane::updateColorData(SupportStorage& storage, SupportEditor& editor, double)
{
    destroy(m_colorBuffer);
    m_colors.clear();
    m_colors.reserve(size_t(m_pointCount));
    for (int c = 0; c < m_gridWidth; ++c)
        for (int r = 0; r < m_gridHeight; ++r)
            if (m_pointOfCell[size_t(c) + size_t(r) * size_t(m_gridWidth)] >= 0)
                m_colors.push_back(cellColor(editor, c, r));
    upload(m_colorBuffer, m_colors);

    destroy(m_pinBuffer);
    m_pinCapacity = 0;
    m_pins.clear();
    m_pins.reserve(size_t(m_pinPointCount));
    // One entry more than rows, so row r spans start r to start r + 1: rows of 2, 0 and 4 points
    // give 0, 2, 2, 6.
    m_pinRowStart.assign(size_t(m_gridHeight) + 1, 0);
    for (int r = 0; r < m_gridHeight; ++r) {
        m_pinRowStart[size_t(r)] = m_pins.size();
        appendPins(storage, r, r + 1, m_pins);
    }
    m_pinRowStart[size_t(m_gridHeight)] = m_pins.size();
    uploadPinsFrom(0);
}

void VboEditPlane::updateCells(SupportStorage& storage, SupportEditor& editor, int col0, int row0, int col1, int row1)
{
    col0 = std::max(col0, 0), row0 = std::max(row0, 0);
    col1 = std::min(col1, m_gridWidth - 1), row1 = std::min(row1, m_gridHeight - 1);
    if (col0 > col1 || row0 > row1 || m_pinRowStart.size() != size_t(m_gridHeight) + 1
        || m_colors.size() != size_t(m_pointCount))
        return;
    // Points go column by column: a column's points within the rows follow each other.
    const bool colorsOnGpu = m_colorBuffer.isCreated() && QOpenGLContext::currentContext();
    if (colorsOnGpu)
        m_colorBuffer.bind();
    for (int c = col0; c <= col1; ++c) {
        // Empty cells have no number, so the occupied ones in a column are consecutive and a
        // single write from first to last suffices: rows 2 to 5 with row 3 empty may be 7, 8, 9.
        int first = -1, last = -1;
        for (int r = row0; r <= row1; ++r) {
            const int k = m_pointOfCell[size_t(c) + size_t(r) * size_t(m_gridWidth)];
            if (k < 0)
                continue;
            m_colors[size_t(k)] = cellColor(editor, c, r);
            first = first < 0 ? k : first;
            last = k;
        }
        if (colorsOnGpu && first >= 0)
            m_colorBuffer.write(int(first * sizeof(QVector4D)), &m_colors[size_t(first)],
                                int((last - first + 1) * sizeof(QVector4D)));
    }
    if (colorsOnGpu)
        m_colorBuffer.release();

    // Pins go row by row: the rows within reach are made again and put in place of theirs.
    std::vector<QVector3D> rows;
    std::vector<size_t> starts;
    const size_t from = m_pinRowStart[size_t(row0)], to = m_pinRowStart[size_t(row1) + 1];
    for (int r = row0; r <= row1; ++r) {
        // Starts in the new list: the rows before row0 keep their place, so counting goes on from
        // there.
        starts.push_back(from + rows.size());
        appendPins(storage, r, r + 1, rows);
    }
    // Signed, as pins may vanish: 4 points in place of 6 shift the later rows by -2.
    const ptrdiff_t shift = ptrdiff_t(rows.size()) - ptrdiff_t(to - from);
    if (shift == 0 && std::equal(rows.begin(), rows.end(), m_pins.begin() + ptrdiff_t(from)))
        return;
    m_pins.erase(m_pins.begin() + ptrdiff_t(from), m_pins.begin() + ptrdiff_t(to));
    m_pins.insert(m_pins.begin() + ptrdiff_t(from), rows.begin(), rows.end());
    std::copy(starts.begin(), starts.end(), m_pinRowStart.begin() + row0);
    for (size_t r = size_t(row1) + 1; r < m_pinRowStart.size(); ++r)
        m_pinRowStart[r] = size_t(ptrdiff_t(m_pinRowStart[r]) + shift);
    // Everything from row0 on is sent, since later pins may have moved.
    uploadPinsFrom(row0);
}

void VboEditPlane::uploadPinsFrom(int row)
{
    m_pinPointCount = int(m_pins.size());
    if (!QOpenGLContext::currentContext())
        return;
    const size_t bytes = sizeof(QVector3D);
    if (!m_pinBuffer.isCreated() || m_pins.size() > m_pinCapacity) {
        // Room to grow, so the strokes that follow write only what changed.
        m_pinCapacity = m_pins.size() + m_pins.size() / 4 + 64;
        if (!m_pinBuffer.isCreated() && !m_pinBuffer.create())
            return;
        m_pinBuffer.bind();
        // Allocating drops the old contents, so writing restarts at row 0.
        m_pinBuffer.allocate(int(m_pinCapacity * bytes));
        row = 0;
    } else {
        m_pinBuffer.bind();
    }
    const size_t from = m_pinRowStart[size_t(row)];
    // When the last pins went there is nothing to write; leftovers in the buffer stay hidden
    // behind the smaller m_pinPointCount.
    if (from < m_pins.size())
        m_pinBuffer.write(int(from * bytes), &m_pins[from], int((m_pins.size() - from) * bytes));
    m_pinBuffer.release();
}

void VboEditPlane::draw()
{
    if (!m_vertexBuffer.isCreated() || !m_indexBuffer.isCreated() || !m_colorBuffer.isCreated())
        return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glPushMatrix();
    glDisable(GL_CULL_FACE);
    // glColorPointer and glVertexPointer each remember the buffer bound at their call, so the
    // binding comes just before; nullptr is then an offset of 0 into it.
    m_colorBuffer.bind();
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, nullptr);
    m_vertexBuffer.bind();
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    m_indexBuffer.bind();
    glDrawElements(GL_TRIANGLES, m_indexCount, GL_UNSIGNED_INT, nullptr);
    m_indexBuffer.release();
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    m_vertexBuffer.release();
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();

    auto drawLines = [](QOpenGLBuffer& buffer, int count, float r, float g, float b) {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
        glPushMatrix();
        glColor3f(r, g, b);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        buffer.bind();
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glDrawArrays(GL_LINES, 0, count);
        glDisableClientState(GL_VERTEX_ARRAY);
        buffer.release();
        glPopMatrix();
        glPopClientAttrib();
        glPopAttrib();
    };
    // Even without pins the buffer is given room for 64 points, so a missing one means it could
    // not be made, not that there are no pins.
    if (!m_pinBuffer.isCreated())
        return;
    // Pins in the colour of a support that is on, whatever the view drew last.
    drawLines(m_pinBuffer, m_pinPointCount, 1.0f, 0.0f, 0.0f);
    if (!m_outlineBuffer.isCreated())
        return;
    drawLines(m_outlineBuffer, m_outlinePointCount, 0.0f, 0.0f, 0.0f);
}
