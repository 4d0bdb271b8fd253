#pragma once
// The layer view's tool paths: one vertex buffer per handed-over layer, drawn
// by path type in the top or lower style, and a single closed polygon buffer.
#include "engine/GCodeExport.h"
#include "engine/Polygons.h"

#include <QOpenGLBuffer>
#include <QVector3D>
#include <functional>
#include <memory>
#include <vector>

// Where each kind of path lies in one layer's vertex list. Segment kinds are
// drawn as separate lines; skirt and wall runs as line strips, consecutive runs
// of one type gathered into one group so they go out in one call.
struct LayerVertices {
    struct Range {
        int first = 0;
        int count = 0;
    };
    struct StripGroup {
        int type = 0;
        std::vector<int> firsts;
        std::vector<int> counts;
    };
    std::vector<QVector3D> vertices;
    Range travel, skin, fill, support;
    std::vector<StripGroup> strips;
};

// Vertex list of one layer: skin, fill, support and travel moves as segment
// pairs, then every skirt, inner and outer wall run of two or more points.
// Types 7 to 10 leave nothing.
LayerVertices buildLayerVertices(const engine::LayerPathG& paths);

class VboLayer {
public:
    explicit VboLayer(const QVector3D* colorTable = nullptr);
    ~VboLayer();
    VboLayer(const VboLayer&) = delete;
    VboLayer& operator=(const VboLayer&) = delete;

    void setColorTable(const QVector3D* colorTable) { m_colors = colorTable; }
    // Builds the layer's vertex list; it is uploaded at once when asked and an
    // OpenGL context is current, else at the first draw.
    void updateBufferData(const engine::LayerPathG& paths, bool uploadNow = true);
    // Uploads a waiting vertex list; needs a current context.
    bool upload();
    void draw(bool travel, bool lower, bool top);
    // The same without saving the GL state: the caller saves it once around many layers.
    void drawInPlace(bool travel, bool lower, bool top);
    void clearBufferData();

    // Lines the layer draws in the lower style.
    int lowerLineCount() const;
    bool isUploaded() const { return m_buffer.isCreated(); }
    bool isWaiting() const { return m_waiting; }
    const LayerVertices& layout() const { return m_layout; }

private:
    void drawSegments(const LayerVertices::Range& range, int colorEntry);

    const QVector3D* m_colors = nullptr;
    QOpenGLBuffer m_buffer;
    LayerVertices m_layout; // the vertices themselves are dropped after the upload
    bool m_waiting = false;
};

class VboPath {
public:
    enum { ColorCount = 22 };
    struct LayerDraw {
        int layer;
        bool lower;
        bool top;
        bool travel;
    };

    VboPath();
    ~VboPath();
    VboPath(const VboPath&) = delete;
    VboPath& operator=(const VboPath&) = delete;

    // Makes the context that holds the buffers current for uploads and clears;
    // false while there is none yet. Unset, whatever context is current serves.
    void setMakeCurrent(std::function<bool()> makeCurrent) { m_makeCurrent = std::move(makeCurrent); }

    void update(engine::GCodeExport& exporter);
    void update(const engine::LayerPathG& paths);
    void draw(int count);
    // draw(count) in two steps: the lower layers from..to - 1, then the top ones.
    void drawLower(int from, int to);
    void drawTop(int count);
    // Number of layers draw(count) draws in the lower style.
    int lowerCount(int count) const;
    // The lower layers below `to` drawn while the camera moves: all of them
    // when they draw at most maxLines lines, else every n-th one down from the
    // highest, n their lines over maxLines rounded up. Ascending.
    std::vector<int> thinnedLower(int to, long long maxLines) const;
    // The given layers in the lower style, in the order given.
    void drawLowerLayers(const std::vector<int>& layers);
    // Changes whenever what the stored layers draw may have changed.
    unsigned long long stamp() const { return m_stamp; }
    void clear();
    // Drops this path's layers and takes every layer of other in their place
    // (other is left empty): a file read aside becomes the view's at once.
    void takeLayers(VboPath& other);
    void setColor(float r, float g, float b, int index);

    int layerCount() const { return int(m_layers.size()); }
    const VboLayer* layer(int i) const { return i >= 0 && i < layerCount() ? m_layers[size_t(i)].get() : nullptr; }
    bool showTravel() const { return m_showTravel; }
    void setShowTravel(bool on) { m_showTravel = on; }
    const QVector3D* colorTable() const { return m_colors; }

    // Which layers draw(count) draws, and how: the last three shown are top
    // layers, the last shown one with its travel moves while they are shown.
    static std::vector<LayerDraw> drawPlan(int count, int layers, bool showTravel);

private:
    bool makeViewCurrent();
    void drawLayers(const std::vector<LayerDraw>& plan);

    QVector3D m_colors[ColorCount];
    std::vector<std::unique_ptr<VboLayer>> m_layers;
    bool m_showTravel = true;
    std::function<bool()> m_makeCurrent;
    unsigned long long m_stamp = 0;
};

// One closed polygon of micrometre points at a height, as a line loop in millimetres.
class VboPolygon {
public:
    VboPolygon();
    ~VboPolygon();
    void updateBufferData(engine::PolygonRef polygon, int z);
    void draw();
    void clear();
    int pointCount() const { return m_count; }

private:
    QOpenGLBuffer m_buffer;
    int m_count = 0;
};
