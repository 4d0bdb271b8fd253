#pragma once
// The support-edit view's plane: every occupied cell of the support grid as a
// point at the edit height, coloured by its state there, the grid's outline,
// and a vertical pin for every support point that is switched on.
#include <QOpenGLBuffer>
#include <QVector3D>
#include <QVector4D>
#include <vector>

class SupportStorage;
class SupportEditor;

class VboEditPlane {
public:
    VboEditPlane();
    ~VboEditPlane();
    VboEditPlane(const VboEditPlane&) = delete;
    VboEditPlane& operator=(const VboEditPlane&) = delete;

    // Rebuilds points, triangles, outline, colours and pins; height in millimetres.
    void updateBufferData(SupportStorage& storage, SupportEditor& editor, double height);
    // Colours and pins only (after a brush stroke); the height is not used.
    void updateColorData(SupportStorage& storage, SupportEditor& editor, double height);
    // The same for the cells of columns col0..col1 and rows row0..row1 alone
    // (clamped to the grid): a brush stroke changes no cell outside its reach.
    void updateCells(SupportStorage& storage, SupportEditor& editor, int col0, int row0, int col1, int row1);
    void clear();
    void draw();

    int pointCount() const { return m_pointCount; }
    int indexCount() const { return m_indexCount; }
    int pinPointCount() const { return m_pinPointCount; }
    int outlinePointCount() const { return m_outlinePointCount; }
    const std::vector<int>& pointOfCell() const { return m_pointOfCell; }
    // What the last rebuild uploaded, in mm: one point per occupied cell, the outline as segment ends.
    const std::vector<QVector3D>& points() const { return m_points; }
    const std::vector<QVector3D>& outline() const { return m_outline; }
    // Colour of every point and both ends of every pin, as last uploaded.
    const std::vector<QVector4D>& colors() const { return m_colors; }
    const std::vector<QVector3D>& pins() const { return m_pins; }

private:
    void destroyAll();
    QVector4D cellColor(const SupportEditor& editor, int col, int row) const;
    // Pin ends of the cells of rows [row0, row1), rows in turn, into out.
    void appendPins(const SupportStorage& storage, int row0, int row1, std::vector<QVector3D>& out) const;
    // Pins from the first pin of row into the buffer, which grows when too small.
    void uploadPinsFrom(int row);

    QOpenGLBuffer m_vertexBuffer;
    QOpenGLBuffer m_colorBuffer;
    QOpenGLBuffer m_indexBuffer;
    QOpenGLBuffer m_pinBuffer;
    QOpenGLBuffer m_outlineBuffer;
    std::vector<int> m_pointOfCell;
    std::vector<QVector3D> m_points;
    std::vector<QVector3D> m_outline;
    std::vector<QVector4D> m_colors;
    std::vector<QVector3D> m_pins;
    // Index into m_pins of the first pin end of each row, and one past the last row.
    std::vector<size_t> m_pinRowStart;
    // Pin ends the pin buffer has room for.
    size_t m_pinCapacity = 0;
    int m_pointCount = 0;
    int m_pinPointCount = 0;
    int m_outlinePointCount = 0;
    int m_indexCount = 0;
    int m_gridWidth = 0;
    int m_gridHeight = 0;
    // White at half opacity; the components saturate at 1 anyway.
    float m_freeColor[3] = {1.0f, 1.0f, 1.0f};
};
