#pragma once
// Wall-thickness and overhang analysis of one plate model, drawn over the
// model in the 3D view while the analysis dialog is open.
//
// The measurements and colour arrays are plain data, computed without
// OpenGL; the buffers are made from them inside the viewer's drawing (its
// context current) and freed with that context made current.
#include <QColor>
#include <QOpenGLBuffer>
#include <QVector2D>
#include <QVector3D>
#include <vector>

class AnalysisHost;
class AnalysisView;
class zoltVolume;

class zoltVolumeAnalysis {
public:
    // The six candidate print orientations, shared with the evaluation.
    static constexpr int candidateCount = 6;
    static const double candidateAngles[candidateCount];
    static const double candidateAxes[candidateCount][3];

    // One outline polygon's points in the contour arrays.
    struct Range {
        int first;
        int count;
    };

    zoltVolumeAnalysis();
    ~zoltVolumeAnalysis();
    zoltVolumeAnalysis(const zoltVolumeAnalysis&) = delete;
    zoltVolumeAnalysis& operator=(const zoltVolumeAnalysis&) = delete;

    // Forgets window, view and model and drops the thickness results and contour buffers.
    void clear();
    void setMainWindow(AnalysisHost* host, AnalysisView* view)
    {
        m_host = host;
        m_view = view;
    }
    AnalysisHost* mainWindow() const { return m_host; }
    AnalysisView* view() const { return m_view; }
    void setVolume(zoltVolume* model) { m_volume = model; }
    zoltVolume* getVolume() const { return m_volume; }

    // Thickness (layer contours).
    void slicing();
    bool calcThickness();
    void updateBufferData_vertex_thickness();
    void assignPolygonColor(double minimum);
    void updateBufferData_color_thickness();
    double calcThinPolyline(double minimum) const;
    void drawThickness();

    // Overhang (model faces).
    void initializeOverhang();
    void updateFaceNormals();
    void calcOverhangeRegion(double angle);
    void updateBufferData_color_overhang();
    void drawOverhang();
    double calcOverhangArea(double angle);

    // Turns plate model modelIndex by a candidate orientation from its present
    // one and drops it onto the plate.
    void rotateModelSelected(AnalysisHost* host, AnalysisView* view, int modelIndex, int candidate);
    bool optimize(AnalysisHost*, int, double, double, bool) { return true; }

    // True while the results describe the model as it is now: the overlay
    // must never index lists that do not fit the model.
    bool thicknessFitsModel() const;
    bool overhangFitsModel() const;
    bool hasThicknessColors() const { return !m_contourColors.empty(); }
    bool hasOverhangColors() const { return !m_overhangColors.empty(); }

    // Results, layer / part / outline polygon / vertex.
    const std::vector<std::vector<std::vector<std::vector<double>>>>& thicknessValues() const { return m_thickness; }
    const std::vector<std::vector<std::vector<std::vector<QVector2D>>>>& vertexNormals() const { return m_normals; }
    const std::vector<std::vector<std::vector<std::vector<QColor>>>>& vertexColors() const { return m_colors; }
    const std::vector<float>& contourVertices() const { return m_contourVertices; }
    const std::vector<float>& contourColors() const { return m_contourColors; }
    const std::vector<Range>& contourRanges() const { return m_contourRanges; }
    const std::vector<QVector3D>& faceNormals() const { return m_faceNormals; }
    const std::vector<bool>& overhangFlags() const { return m_overhangFlags; }
    const std::vector<float>& overhangColors() const { return m_overhangColors; }

    // Measures with every edge of a part tested in turn instead of the index
    // (for comparison runs).
    void setPlainSearch(bool plain) { m_plainSearch = plain; }

private:
    void releaseContourBuffers();
    void releaseOverhangBuffer();
    static bool upload(QOpenGLBuffer& buffer, const std::vector<float>& data);

    AnalysisHost* m_host = nullptr;
    AnalysisView* m_view = nullptr;
    zoltVolume* m_volume = nullptr;
    std::vector<std::vector<std::vector<std::vector<double>>>> m_thickness;
    std::vector<std::vector<std::vector<std::vector<QVector2D>>>> m_normals;
    std::vector<std::vector<std::vector<std::vector<QColor>>>> m_colors;

    std::vector<float> m_contourVertices; // x, y, z in millimetres per point
    std::vector<float> m_contourColors;   // r, g, b per point
    std::vector<Range> m_contourRanges;   // one per outline polygon, in walk order
    QOpenGLBuffer m_contourVertexBuffer;
    QOpenGLBuffer m_contourColorBuffer;
    bool m_contourVerticesDirty = false;
    bool m_contourColorsDirty = false;

    std::vector<QVector3D> m_faceNormals;
    std::vector<bool> m_overhangFlags;
    std::vector<float> m_overhangColors; // r, g, b per triangle corner
    QOpenGLBuffer m_overhangColorBuffer;
    bool m_overhangColorsDirty = false;

    bool m_plainSearch = false;
};
