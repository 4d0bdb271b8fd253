#pragma once
// Display instance of one model: placement frame, scale, bounds in float
// millimetres, flags, and the vertex/normal buffers it is drawn from.
//
// The GPU buffers are made lazily by createBuffers() inside the viewer's
// drawing, so model records can be built, copied and transformed without an
// OpenGL context. Each instance owns its buffers; a copy never shares them.
#include "model/VolumeDisplay.h"

#include <QGLViewer/frame.h>
#include <QMatrix4x4>
#include <QOpenGLBuffer>
#include <QVector3D>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

class QOpenGLContext;
class zoltVolume;

// Every record made once this library is linked holds one of these.
class VboVolume final : public VolumeDisplay {
public:

    explicit VboVolume(zoltVolume* model = nullptr);
    VboVolume(const VboVolume& other);
    VboVolume& operator=(const VboVolume& other);
    ~VboVolume();

    std::unique_ptr<VolumeDisplay> clone() const override;
    void assign(const VolumeDisplay& other) override;
    std::vector<FPoint3> placedPoints(const zoltVolume& model) const override;
    // The instance a record holds.
    static VboVolume& of(DisplaySlot& slot);

    void setVolume(zoltVolume* model) override;
    zoltVolume* volume() const override { return m_volume; }
    void clear();

    // Point lists, recomputed from the model on every call.
    std::vector<QVector3D> getPtsOrigin_fromParent() const;
    std::vector<QVector3D> getPtsAfterScale_fromParent() const;
    std::vector<uint32_t> getIndexArray_fromParent() const;
    std::vector<QVector3D> getPtsDraw_fromParent() const;
    void getBufferDate_fromParent(std::vector<QVector3D>& positions, std::vector<QVector3D>& normals) const;
    // The model's points may have changed: bounds are walked again and the
    // buffers made again at the next draw.
    void updateBufferData();

    // True once buffer contents exist for this instance: uploaded, or waiting
    // for the first draw to upload them.
    bool hasBuffers() const { return m_buffersState != BuffersNone; }
    // Creates and fills the GPU buffers when an upload is pending; needs a
    // current OpenGL context and returns false without one or without data.
    bool createBuffers();
    bool buffersCreated() const { return m_buffersState == BuffersUploaded; }
    // Memory ran out in the last upload: drawn without buffers until
    // retryUpload, or a new shape, asks for them again.
    bool uploadFailed() const { return m_buffersState == BuffersFailed; }
    void retryUpload();
    // Whether any upload has run out since the mark was last forgotten: the
    // window thread looks through the plate for one only then.
    static bool someUploadFailed();
    static void forgetFailedUploads();
    // Address space an upload takes at most: the placed points, the corner
    // arrays and the renderer's copies of them.
    size_t uploadBytes() const;
    QOpenGLBuffer& positionBuffer() { return m_positionBuffer; }
    // Largest distance of a drawn corner from the frame position, as of the
    // last upload: bounds the model on screen without walking its points.
    // 0 while no upload stands for the current shape.
    float drawRadius() const { return m_drawRadius; }
    QOpenGLBuffer& normalBuffer() { return m_normalBuffer; }

    // Bounds in world millimetres. The bounds before the frame's translation
    // are kept until the mesh, the scale or the orientation changes, so a
    // move costs no walk over the points.
    void calc_min_max_real(QVector3D& min, QVector3D& max) const;
    // The same bounds from a walk over every point, nothing kept.
    void scanWorldBounds(QVector3D& min, QVector3D& max) const;
    QVector3D calc_min_real() const;
    QVector3D calc_max_real() const;
    QVector3D calc_size();
    QVector3D getSize() const { return m_size; }
    QVector3D getMin() const { return m_min; }
    QVector3D getMax() const { return m_max; }
    float calc_max_radius() const;

    // Placement.
    qglviewer::Frame& getFrame() { return m_frame; }
    const qglviewer::Frame& getFrame() const { return m_frame; }
    const qglviewer::Frame& getOriginFrame() const { return m_originFrame; }
    void setOriginPosition();
    bool translate(double dx, double dy, double dz);
    bool rotate(double angle, double x, double y, double z);
    bool rotate_global(double angle, double x, double y, double z);
    bool resetOrientation();
    bool resetPosition();
    void saveCurrentOrientation();
    void loadOrientation();
    void copyTransform(VboVolume* target) const;

    // Scale.
    bool setScale(double sx, double sy, double sz);
    bool setScale2(double scale, int dim, bool isUniform);
    bool setScale2_mm(double scale_mm, int dim, bool isUniform);
    bool setScale_mm(double x, double y, double z);
    bool resetScale();
    bool scaleOrigin(double sx, double sy, double sz);
    void saveCurrentScaleTransform();
    void updateScaleTransform_from_ScaleFactor();
    QVector3D scaleFactors() const { return m_scaleFactors; }
    QVector3D committedScaleFactors() const { return m_savedScaleFactors; }
    const QMatrix4x4& scaleTransform() const { return m_scaleTransform; }
    const QMatrix4x4& savedScaleTransform() const { return m_savedScaleTransform; }
    const qglviewer::Quaternion& savedOrientation() const { return m_savedOrientation; }

    // Drawing, inside the view's drawing with its context current. draw uses
    // the current colour, or the material colours with byMaterial; drawOnFBO
    // writes the picking colours of the given model index; drawPart draws one
    // material record's triangles in the current colour.
    void draw(bool wireframe, bool byMaterial);
    void drawOnFBO(int modelIndex);
    void drawPart(int part, bool wireframe);
    int materialCount() const;

    // Flags.
    bool isOutOfRange() const { return m_outOfRange; }
    void setOutOfRange(bool outOfRange) { m_outOfRange = outOfRange; }
    bool isTranslated() const override { return m_translated; }
    bool isRotated() const override { return m_rotated; }
    bool isScaled() const override { return m_scaled; }
    void clearTransformFlags() override;

private:
    // Failed: memory ran out in the upload; drawn without buffers until they
    // are asked for again (retryUpload, reupload), not tried (and failing)
    // at every paint.
    enum BuffersState { BuffersNone, BuffersPending, BuffersUploaded, BuffersFailed };

    struct FreeMemory {
        void operator()(float* p) const { std::free(p); }
    };

    void releaseBuffers();
    // New buffers for the current scale; the mesh itself is unchanged.
    void reupload();
    // The mesh changed: its centre and bounds are walked again when asked for.
    void forgetMeshBounds();
    // Bounds of the scaled points placed by the given frame.
    void scanPlacedBounds(const qglviewer::Frame& frame, qglviewer::Vec& lo, qglviewer::Vec& hi) const;
    // Fill and upload both buffers; radius gets the largest squared corner
    // length. A software renderer is handed memory filled here, so it neither
    // clears nor copies a buffer of its own; others get mapped buffers.
    bool uploadFromOwnMemory(QOpenGLContext* context, const std::vector<QVector3D>& pts, size_t bytes,
                             float& radius);
    bool uploadMapped(const std::vector<QVector3D>& pts, size_t bytes, float& radius);
    // A model with at least one vertex is bound.
    bool hasPoints() const;
    // Centre of the bound model's box of points as read, in float; needs points.
    QVector3D pointsCentre() const;
    // Common frame of the three draws: the corners [first, end) of each range
    // in its colour (null colours: the current one).
    bool beginDraw(bool wireframe);
    void endDraw();
    // Corner range of material record k, clamped to the buffer.
    void materialRange(int k, int& first, int& count) const;

    zoltVolume* m_volume = nullptr;
    QOpenGLBuffer m_positionBuffer;
    QOpenGLBuffer m_normalBuffer;
    // Memory the two buffers draw from, when the renderer took ours.
    std::unique_ptr<float, FreeMemory> m_ownMemory[2];
    BuffersState m_buffersState = BuffersNone;
    float m_drawRadius = 0.0f;
    qglviewer::Frame m_frame;
    qglviewer::Frame m_originFrame;
    qglviewer::Quaternion m_savedOrientation;
    QVector3D m_size;
    QVector3D m_min;
    QVector3D m_max;
    bool m_outOfRange = false;
    bool m_translated = true;
    bool m_rotated = true;
    bool m_scaled = true;
    QVector3D m_savedScaleFactors {1.0f, 1.0f, 1.0f};
    QVector3D m_scaleFactors {1.0f, 1.0f, 1.0f};
    QMatrix4x4 m_savedScaleTransform;
    QMatrix4x4 m_scaleTransform;

    // What the bounds were worked out for: the mesh by its point table, the
    // scale matrix and orientation bit for bit.
    struct PlacedBounds {
        const zoltVolume* volume = nullptr;
        const void* points = nullptr;
        size_t count = 0;
        bool centreKnown = false;
        QVector3D centre;
        bool boundsKnown = false;
        QMatrix4x4 scale;
        double turn[4] = {0, 0, 0, 0};
        // Without the translation.
        qglviewer::Vec lo, hi;
    };
    // Requires m_boundsLock held; starts afresh when the point table differs.
    PlacedBounds& boundsForMesh() const;
    mutable PlacedBounds m_bounds;
    mutable std::mutex m_boundsLock;
};

inline VboVolume* DisplaySlot::operator->()
{
    return &VboVolume::of(*this);
}

inline const VboVolume* DisplaySlot::operator->() const
{
    return &VboVolume::of(const_cast<DisplaySlot&>(*this));
}

inline VboVolume& DisplaySlot::operator*()
{
    return VboVolume::of(*this);
}

inline const VboVolume& DisplaySlot::operator*() const
{
    return VboVolume::of(const_cast<DisplaySlot&>(*this));
}
