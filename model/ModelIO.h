#pragma once
// The model reader: one per loaded file. Reads the file into model records,
// welds and links the mesh, reports progress on a scale of 100 (reading up to
// 80, face linking up to 100) and honours a cancel request.
#include "engine/StopLook.h"
#include "model/LoadStop.h"
#include "model/VertexHash.h"
#include "model/zoltVolume.h"

#include "model/ModelColor.h"
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdio>
#include <list>
#include <string>
#include <vector>

// Reads one line of any length into line; a CR or an LF ends it and is not
// kept, and a last line without a line end is delivered too. Returns
// line.c_str(), or null once the file yields no further byte.
const char* fgets_meshmodel(std::string& line, FILE* file);

class ModelIO : public QObject {
    Q_OBJECT
public:
    explicit ModelIO(QObject* parent = nullptr);
    ~ModelIO() override;

    // Appends the models read from path (UTF-8) to models; true on success.
    // On failure nothing is appended and one line on standard error says why.
    bool loadModel(const char* path, std::vector<zoltVolume>& models);

    static int stringcasecompare(const char* a, const char* b);

    bool loadModelSTL(const char* path);
    bool isBinarySTL(const char* path);
    bool loadVolumeSTL_binary_new(const char* path);
    bool loadVolumeSTL_ascii_new(const char* path);
    bool loadCondition(const char* path);

    // OBJ: vertex and face lines; polygons cut into triangles.
    bool loadModelOBJ(const char* path);
    bool loadVolumeOBJ_ascii(const char* path);
    // Angle in degrees at a corner between its edges, measured in the XY plane.
    static double getAngle(int corner, int next, int previous, const zoltVolume* model);

    // PLY: ASCII and binary of either byte order.
    bool loadModelPLY(const char* path);
    bool isBinaryPLY(const char* path);
    bool loadVolumePLY_binary(const char* path);
    bool loadVolumePLY_ascii(const char* path);
    struct PlyHeader;

    // AMF, plain or zipped; appends one model per object. The text is walked
    // as it streams in, and kept nowhere.
    bool loadModelAMF(const char* path, std::vector<zoltVolume>& models);
    static bool isZippedAMF(const char* path);
    struct AmfWalk;

    // Writers: the whole file or, on any failure, nothing under path.
    static bool writeVolumeAMF(const char* path, const std::list<zoltVolume>& models);
    static bool writeVolumePly(const char* path, const zoltVolume& model);
    static bool writeVolumeSTL(const char* path, const zoltVolume& model);

    // Mesh builder.
    void addFace(const FPoint3& p0, const FPoint3& p1, const FPoint3& p2);
    static void addFace(const FPoint3& p0, const FPoint3& p1, const FPoint3& p2, zoltVolume* model, VertexHash& hash);
    void addFace(const Point3& p0, const Point3& p1, const Point3& p2);
    int findIndexOfVertex(const FPoint3& p);
    static int findIndexOfVertex(const FPoint3& p, zoltVolume* model, VertexHash& hash);
    int findIndexOfVertex(const Point3& p);
    bool finish();
    int getFaceIdxWithPoints(int idx0, int idx1, int notFaceIdx);
    static int getFaceIdxWithPoints(int idx0, int idx1, int notFaceIdx, zoltVolume* model);
    static void updateFaceTouching(zoltVolume* model);
    static bool hasHole(zoltVolume* model);
    static double calcVolume(zoltVolume* model);
    static void flipFaceNormal(zoltVolume* model);

    // Welding cell of a micrometre coordinate. Cells are 30 um wide, except
    // cell 0, which holds -44..14 um; widened so a coordinate near the 32-bit
    // limit cannot overflow.
    static int32_t cellIndex(int32_t c) { return static_cast<int32_t>((static_cast<int64_t>(c) + 15) / 30); }
    static VertexHash::Cell cellOf(const Point3& p)
    {
        return VertexHash::Cell {cellIndex(p.x), cellIndex(p.y), cellIndex(p.z)};
    }

    // A corner converted once: millimetres, micrometres and welding cell.
    // Readers decode a batch ahead of welding so the hash slots can be
    // prefetched.
    struct DecodedCorner {
        FPoint3 mm;
        Point3 um;
        VertexHash::Cell cell;
    };
    static DecodedCorner decodeCorner(const FPoint3& mm)
    {
        DecodedCorner c;
        c.mm = mm;
        c.um = micrometrePoint(mm);
        c.cell = cellOf(c.um);
        return c;
    }

    // Lines about face pairs at angle 0 around their edge that one load (or
    // one linking outside a load) prints; then only their count follows.
    static constexpr int kZeroAngleLines = 10;

    // Why the last loadModel failed, for the user: the reader's reason.
    const std::string& failureReason() const { return m_failure; }
    // True when the last loadModel failed because an allocation failed: the
    // caller tells the user memory ran out rather than that the file is bad.
    bool failedForMemory() const { return m_outOfMemory; }

    // Where a corner stands, for the refusal of one that does not fit.
    enum class CornerPlace { Line, Triangle, Vertex };
    // The user's words for a corner at `place` number `number` that is not
    // finite or lies beyond what integer micrometres hold.
    static std::string cornerRefusal(CornerPlace place, int64_t number);
    // For readers: false (and the load fails) when a corner is not finite or
    // lies beyond what integer micrometres hold.
    bool acceptPoint(const FPoint3& p, CornerPlace place, int64_t number);
    // As above, for the corner `vertex` of object `object` (a table per object).
    bool acceptPoint(const FPoint3& p, int64_t object, int64_t vertex);

    VertexHash vertexHash;
    zoltVolume* currentVolume = nullptr;
    // Set from the window's thread while the reader works on its own; read
    // by every stage, cleared by none.
    LoadStop cancelRequested;
    // Shown the looks of the parallel weld at the stop (tests hold it there).
    engine::StopWatcher* stopWatcher = nullptr;
    qint64 fileSize = 0;
    double fileSizeInverse = 0.0;
    int progressMaximum = 100;
    int readingEnd = 80;
    int progressValue = 0;
    int progressShown = 0;
    QList<ModelColor> materialColors;
    QList<ModelColor> objectColors;
    ModelColor workingColor;

signals:
    void fileMaxSize(int maximum);
    void fileCurrentLocate(int value);
    void fileLoadingState(QString label);

public slots:
    void LoadCancel();

protected:
    // Reading progress at a byte position of the file: emitted only when the
    // value grows, never above readingEnd.
    void updateReadProgress(qint64 position);
    // Records why the load failed. The first reason is kept for the
    // diagnostic; a fatal one (cancel, bad coordinates, no memory) also stops
    // the fallback to the other STL form.
    void setFailure(const std::string& reason, bool fatal);
    bool failedFatally() const { return m_fatalFailure; }
    // True, with the cancel recorded as the reason, once a stop was asked.
    bool stopAsked();
    // An allocation failed: that is the reason, whatever was noted before.
    void noMemory();
    // For readers that fill the vertex and face tables themselves, with every
    // corner index already checked: files each face with its corners, then
    // links the faces.
    bool finishIndexed();
    // finishIndexed for a reader that left leftOut faces out for the given
    // reason (marked QT_TRANSLATE_NOOP("ModelReader", ...)): a model left
    // without vertices or faces fails, with the left-out faces as part of
    // its one line; otherwise they are noted and the model is built.
    bool finishIndexedLeavingOut(const char* path, int64_t leftOut, const char* why, bool fatal);
    // Welds faceCount faces of three decoded corners each into the current
    // model, prefetching ahead; faces only, their corners' face lists come
    // from finishIndexed. False, with the failure set, on a cancel request.
    bool weldBatch(const std::vector<DecodedCorner>& corners, size_t faceCount);
    // What weldBatch builds from the given corners, three floats each, three
    // corners a face, in file order, welded on all threads; the model starts
    // empty and every corner fits in micrometres. False, with the failure
    // set, on a cancel request.
    bool weldFloatCorners(const float* points, int64_t corners);
    // The binary STL reader's path for large files: count records read on
    // all threads, then welded with weldFloatCorners.
    bool readAndWeldBinary(FILE* f, uint32_t count);

private:
    enum class AmfRead { Read, Failed, AgainAsLatin1 };
    // One pass of the AMF text at path into walk; Failed with the failure set.
    AmfRead readAMF(const char* path, bool asLatin1, AmfWalk& walk);
    // One model per walked object, each checked before any is made.
    bool buildAMF(AmfWalk& walk, std::vector<zoltVolume>& models);

    bool readPlyHeader(const char* path, PlyHeader& header);
    bool readPlyBody(const char* path, const PlyHeader& header);
    bool loadPlyEncoded(const char* path, bool ascii);

    void emitProgressAtLeast(int value);
    void restartModel();
    // One count line for the zero-angle pairs the line budget left out; the
    // budget starts again.
    void reportZeroAngles();

    std::string m_failure;
    bool m_fatalFailure = false;
    bool m_outOfMemory = false;
    int m_zeroAngleLinesLeft = kZeroAngleLines;
    int64_t m_zeroAngleCount = 0;
    bool m_loading = false;
};
