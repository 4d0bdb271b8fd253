// The reader's frame: file checks, extension dispatch, progress, cancel and
// the post-load checks.
#include "engine/RegionFailure.h"
#include "model/HugePages.h"
#include "model/ModelIO.h"
#include "model/RefusalWords.h"
#include "profiles/RegularFile.h"

#include <QCoreApplication>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

using modelwords::readerSaid;

namespace {
// One row per model format; later formats add a row here.
struct ReaderEntry {
    const char* extension;
    // The reader appends its own records (one file may hold several models).
    bool appendsOwnModels;
    bool (*read)(ModelIO& io, const char* path, std::vector<zoltVolume>& models);
};

const ReaderEntry kReaders[] = {
    {".amf", true, [](ModelIO& io, const char* path, std::vector<zoltVolume>& models) { return io.loadModelAMF(path, models); }},
    {".stl", false, [](ModelIO& io, const char* path, std::vector<zoltVolume>&) { return io.loadModelSTL(path); }},
    {".ply", false, [](ModelIO& io, const char* path, std::vector<zoltVolume>&) { return io.loadModelPLY(path); }},
    {".obj", false, [](ModelIO& io, const char* path, std::vector<zoltVolume>&) { return io.loadModelOBJ(path); }},
};

const char* extensionOf(const char* path)
{
    const char* dot = std::strrchr(path, '.');
    return dot ? dot : "";
}

// Why the file cannot be opened, for the user: what stands at the path in
// the program's own words, what the system said of the open after its name.
std::string openRefusal(const char* path, const std::string& systemWords)
{
    struct stat st {};
    if (!path || !*path)
        return readerSaid(QT_TRANSLATE_NOOP("ModelReader", "the file cannot be opened: no file name"));
    if (::stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode))
            return readerSaid(QT_TRANSLATE_NOOP("ModelReader", "the file cannot be opened: it is a folder, not a regular file"));
        if (S_ISFIFO(st.st_mode))
            return readerSaid(QT_TRANSLATE_NOOP("ModelReader", "the file cannot be opened: it is a named pipe, not a regular file"));
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
            return readerSaid(QT_TRANSLATE_NOOP("ModelReader", "the file cannot be opened: it is a device, not a regular file"));
        if (S_ISSOCK(st.st_mode))
            return readerSaid(QT_TRANSLATE_NOOP("ModelReader", "the file cannot be opened: it is a socket, not a regular file"));
        return readerSaid(QT_TRANSLATE_NOOP("ModelReader", "the file cannot be opened: it is something else, not a regular file"));
    }
    return readerSaid(QT_TRANSLATE_NOOP("ModelReader", "the file cannot be opened: %1"),
                      {QString::fromLocal8Bit(systemWords.c_str())});
}
} // namespace

const char* fgets_meshmodel(std::string& line, FILE* file)
{
    line.clear();
    int c;
    while ((c = getc_unlocked(file)) != EOF) {
        if (c == '\r' || c == '\n')
            return line.c_str();
        line.push_back(static_cast<char>(c));
    }
    return line.empty() ? nullptr : line.c_str();
}

ModelIO::ModelIO(QObject* parent)
    : QObject(parent)
{
}

ModelIO::~ModelIO() = default;

void ModelIO::LoadCancel()
{
    cancelRequested.request();
}

bool ModelIO::stopAsked()
{
    if (!cancelRequested)
        return false;
    setFailure(readerSaid(QT_TRANSLATE_NOOP("ModelReader", "loading cancelled")), true);
    return true;
}

int ModelIO::stringcasecompare(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const int ca = std::tolower(static_cast<unsigned char>(*a));
        const int cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

void ModelIO::setFailure(const std::string& reason, bool fatal)
{
    if (m_failure.empty())
        m_failure = reason;
    if (fatal)
        m_fatalFailure = true;
}

void ModelIO::emitProgressAtLeast(int value)
{
    if (value < progressShown)
        return;
    progressShown = value;
    emit fileCurrentLocate(value);
}

void ModelIO::updateReadProgress(qint64 position)
{
    progressValue = static_cast<int>(double(position) * fileSizeInverse * readingEnd);
    if (progressValue > readingEnd)
        progressValue = readingEnd; // the file grew since it was measured
    if (progressValue > progressShown) {
        progressShown = progressValue;
        emit fileCurrentLocate(progressValue);
    }
}

std::string ModelIO::cornerRefusal(CornerPlace place, int64_t number)
{
    const QString n = QString::number(number);
    switch (place) {
    case CornerPlace::Line:
        return readerSaid(QT_TRANSLATE_NOOP("ModelReader", "coordinate not finite or too large (line %1)"), {n});
    case CornerPlace::Triangle:
        return readerSaid(QT_TRANSLATE_NOOP("ModelReader", "coordinate not finite or too large (triangle %1)"), {n});
    case CornerPlace::Vertex:
        break;
    }
    return readerSaid(QT_TRANSLATE_NOOP("ModelReader", "coordinate not finite or too large (vertex %1)"), {n});
}

bool ModelIO::acceptPoint(const FPoint3& p, CornerPlace place, int64_t number)
{
    if (micrometresFit(p))
        return true;
    setFailure(cornerRefusal(place, number), true);
    return false;
}

bool ModelIO::acceptPoint(const FPoint3& p, int64_t object, int64_t vertex)
{
    if (micrometresFit(p))
        return true;
    setFailure(readerSaid(QT_TRANSLATE_NOOP("ModelReader", "coordinate not finite or too large (object %1, vertex %2)"),
                          {QString::number(object), QString::number(vertex)}),
               true);
    return false;
}

void ModelIO::restartModel()
{
    // A second attempt must not build on what a failed one left behind.
    std::vector<VolumeVertex>().swap(currentVolume->vertices);
    std::vector<VolumeFace>().swap(currentVolume->faces);
    vertexHash.clear();
}

bool ModelIO::loadModel(const char* path, std::vector<zoltVolume>& models)
{
    m_failure.clear();
    m_fatalFailure = false;
    m_outOfMemory = false;
    // Every model of the file shares one budget of zero-angle lines.
    m_loading = true;
    struct LoadEnd {
        ModelIO& io;
        ~LoadEnd()
        {
            io.m_loading = false;
            io.reportZeroAngles();
            // A request made before or during this load was for it.
            io.cancelRequested.takeBack();
        }
    } loadEnd {*this};

    // Every format passes here first, so none of them waits on a pipe or reads a device.
    struct stat st {};
    std::string why;
    int fd = profiles::openRegularFile(path, &why);
    if (fd >= 0 && fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        m_failure = openRefusal(path, why);
        std::fprintf(stderr, "%s: %s\n", path ? path : "", m_failure.c_str());
        std::printf("Wrong file path\n");
        std::fflush(stdout);
        return false;
    }
    fileSize = static_cast<qint64>(st.st_size);
    fileSizeInverse = fileSize > 0 ? 1.0 / double(fileSize) : 0.0;
    ::close(fd);

    emit fileLoadingState(QCoreApplication::translate("QObject", "File Loading.."));
    emit fileMaxSize(progressMaximum);
    progressValue = 0;
    progressShown = 0;

    const char* extension = extensionOf(path);
    const ReaderEntry* reader = nullptr;
    for (const ReaderEntry& entry : kReaders) {
        if (stringcasecompare(extension, entry.extension) == 0) {
            reader = &entry;
            break;
        }
    }

    const size_t before = models.size();
    bool ok = false;
    // Noted once the models are let go: the reason itself takes memory.
    bool outOfMemory = false;
    if (!reader) {
        setFailure(readerSaid(QT_TRANSLATE_NOOP("ModelReader", "unsupported file type \"%1\""),
                              {QString::fromUtf8(extension)}),
                   true);
    } else if (fileSize == 0) {
        setFailure(readerSaid(QT_TRANSLATE_NOOP("ModelReader", "the file is empty")), true);
    } else if (stopAsked()) {
        // Asked before the reader began: nothing of the file is read.
    } else {
        try {
            if (!reader->appendsOwnModels) {
                models.emplace_back();
                currentVolume = &models.back();
            }
            ok = reader->read(*this, path, models);
            if (ok && !reader->appendsOwnModels) {
                currentVolume->materials.emplace_back();
                currentVolume->materials.front().faceEnd = static_cast<int32_t>(currentVolume->faces.size());
            }
            vertexHash.clear();
            // Every model of the file gets the hole and orientation check,
            // which needs memory of its own.
            for (size_t i = before; ok && !cancelRequested && i < models.size(); ++i) {
                currentVolume = &models[i];
                loadCondition(path);
            }
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
            ok = false;
        } catch (const std::length_error&) {
            setFailure(readerSaid(QT_TRANSLATE_NOOP("ModelReader", "the model is too large")), true);
            ok = false;
        }
    }
    vertexHash.clear();
    if (ok && stopAsked())
        ok = false;

    if (!ok) {
        models.erase(models.begin() + static_cast<std::ptrdiff_t>(before), models.end());
        currentVolume = nullptr;
        if (outOfMemory)
            noMemory();
        if (m_failure.empty())
            m_failure = readerSaid(QT_TRANSLATE_NOOP("ModelReader", "the file could not be read"));
        // A refusal's reason goes where errors go; standard output keeps the progress lines.
        std::fflush(stdout);
        std::fprintf(stderr, "%s is not loaded: %s\n", path, m_failure.c_str());
        return false;
    }
    return true;
}

void ModelIO::noMemory()
{
    m_outOfMemory = true;
    m_failure = readerSaid(QT_TRANSLATE_NOOP("ModelReader", "not enough memory"));
    m_fatalFailure = true;
}

bool ModelIO::loadCondition(const char* path)
{
    if (hasHole(currentVolume)) {
        std::printf("%s has hole\n", path);
    } else if (calcVolume(currentVolume) < 0) {
        flipFaceNormal(currentVolume);
    }
    std::printf("%s is loaded\n", path);
    std::fflush(stdout);
    return true;
}

bool ModelIO::finishIndexedLeavingOut(const char* path, int64_t leftOut, const char* why, bool fatal)
{
    const zoltVolume* model = currentVolume;
    if (model->vertices.empty() || model->faces.empty()) {
        // One line for a failed load: the left-out faces are part of why.
        const bool noVertex = model->vertices.empty();
        if (leftOut <= 0)
            setFailure(noVertex ? readerSaid(QT_TRANSLATE_NOOP("ModelReader", "no vertex found"))
                                : readerSaid(QT_TRANSLATE_NOOP("ModelReader", "no face found")),
                       fatal);
        else
            setFailure(readerSaid(noVertex ? QT_TRANSLATE_NOOP("ModelReader", "no vertex found (%1 face(s) left out: %2)")
                                           : QT_TRANSLATE_NOOP("ModelReader", "no face found (%1 face(s) left out: %2)"),
                                  {QString::number(leftOut), QString::fromStdString(readerSaid(why))}),
                       fatal);
        return false;
    }
    if (leftOut > 0) {
        // The developer's line keeps the English words.
        std::printf("%s: %lld face(s) left out: %s\n", path, static_cast<long long>(leftOut), why);
        std::fflush(stdout);
    }
    return finishIndexed();
}

bool ModelIO::finishIndexed()
{
    if (stopAsked())
        return false;
    zoltVolume* model = currentVolume;
    std::vector<VolumeVertex>& vertices = model->vertices;
    const std::vector<VolumeFace>& faces = model->faces;
    // Counted first, so each list is allocated once at its size; the lists
    // keep face order, a face with a repeated corner filed once per corner.
    {
        const size_t vertexCount = vertices.size();
        // Both tables are faulted in on all threads first: left to this one
        // thread, the fresh pages cost more than the filing.
        std::vector<size_t> end;
        reserveHuge(end, vertexCount + 1, true);
        end.assign(vertexCount + 1, 0);
        for (const VolumeFace& f : faces)
            for (int k = 0; k < 3; ++k)
                ++end[size_t(f.vertexIndex[k]) + 1];
        for (size_t v = 0; v < vertexCount; ++v)
            end[v + 1] += end[v];
        // Filing moves each vertex's start to its end: end[v] then closes
        // vertex v's range and opens vertex v + 1's.
        std::vector<int32_t> flat;
        reserveHuge(flat, end.back(), true);
        flat.resize(end.back());
        for (size_t i = 0; i < faces.size(); ++i)
            for (int k = 0; k < 3; ++k)
                flat[end[size_t(faces[i].vertexIndex[k])]++] = static_cast<int32_t>(i);
        const int64_t count = int64_t(vertexCount);
        engine::RegionFailure failure;
#pragma omp parallel for schedule(static) if (count > 4096)
        for (int64_t v = 0; v < count; ++v) failure.guard([&] {
            std::vector<int32_t>& list = vertices[size_t(v)].connectedFaces;
            const size_t from = v == 0 ? 0 : end[size_t(v) - 1];
            list.insert(list.end(), flat.begin() + from, flat.begin() + end[size_t(v)]);
        });
        failure.rethrow();
    }
    return finish();
}

bool ModelIO::loadModelSTL(const char* path)
{
    const bool binary = isBinarySTL(path);
    bool ok = binary ? loadVolumeSTL_binary_new(path) : loadVolumeSTL_ascii_new(path);
    if (ok || failedFatally())
        return ok;
    restartModel();
    ok = binary ? loadVolumeSTL_ascii_new(path) : loadVolumeSTL_binary_new(path);
    if (!ok)
        restartModel();
    return ok;
}
