#pragma once
// The support-edit view's plane: every occupied cell of the support grid as a
// point at the edit height, coloured by its state there, the grid's outline,
// and a vertical pin for every support point that is switched on.
#include <QOpenGLBuffer>
#include <QVector3D>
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

private:
    void destroyAll();

    QOpenGLBuffer m_vertexBuffer;
    QOpenGLBuffer m_colorBuffer;
    QOpenGLBuffer m_indexBuffer;
    QOpenGLBuffer m_pinBuffer;
    QOpenGLBuffer m_outlineBuffer;
    std::vector<int> m_pointOfCell;
    std::vector<QVector3D> m_points;
    std::vector<QVector3D> m_outline;
    int m_pointCount = 0;
    int m_pinPointCount = 0;
    int m_outlinePointCount = 0;
    int m_indexCount = 0;
    int m_gridWidth = 0;
    int m_gridHeight = 0;
    // White at half opacity; the components saturate at 1 anyway.
    float m_freeColor[3] = {1.0f, 1.0f, 1.0f};
};
