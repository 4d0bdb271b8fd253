// Binary and ASCII STL.
#include "engine/RegionFailure.h"
#include "model/HugePages.h"
#include "model/ModelIO.h"
#include "model/RefusalWords.h"
#include "model/TextNumbers.h"
#include "profiles/RegularFile.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <omp.h>
#include <sys/stat.h>
#include <unistd.h>

using modelwords::readerSaid;

namespace {
constexpr qint64 kHeaderBytes = 84;
constexpr qint64 kRecordBytes = 50;
// From this many faces and threads on, binary STL corners are welded on all
// threads; below, one thread welding as it reads is faster.
constexpr uint32_t kParallelWeldFaces = 16384;
constexpr int kParallelWeldThreads = 4;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

FilePtr openFile(const char* path, qint64& size)
{
    struct stat st {};
    FilePtr f(profiles::openRegularFileStream(path));
    if (!f || fstat(fileno(f.get()), &st) != 0)
        return nullptr;
    size = static_cast<qint64>(st.st_size);
    return f;
}

// The start both STL readers share: null, with fail(reason, fatal) called,
// when a cancel came first or the file cannot be read.
template <class Fail>
FilePtr openToLoad(const char* path, bool cancelled, qint64& size, Fail fail)
{
    if (cancelled) {
        fail(readerSaid(QT_TRANSLATE_NOOP("ModelReader", "loading cancelled")), true);
        return nullptr;
    }
    FilePtr f = openFile(path, size);
    if (!f)
        fail(readerSaid(QT_TRANSLATE_NOOP("ModelReader", "the file cannot be read")), false);
    return f;
}

uint32_t readU32(const unsigned char* b)
{
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

double readFloat(const unsigned char* b)
{
    const uint32_t bits = readU32(b);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return double(v);
}

enum class VertexLine { No, Yes, BadNumber };

// " vertex %lf %lf %lf": any leading blanks, "vertex" in lower case, three numbers.
VertexLine scanVertexLine(const std::string& line, FPoint3& p)
{
    const char* s = line.data();
    const char* end = s + line.size();
    while (s < end && modeltext::isBlank(*s))
        ++s;
    if (end - s < 6 || std::memcmp(s, "vertex", 6) != 0)
        return VertexLine::No;
    s += 6;
    double v[3];
    for (double& c : v) {
        const modeltext::Scan r = modeltext::scanDouble(s, end, c);
        if (r == modeltext::Scan::NotANumber)
            return VertexLine::No;
        if (r == modeltext::Scan::OutOfRange)
            return VertexLine::BadNumber;
    }
    p = FPoint3(v[0], v[1], v[2]);
    return VertexLine::Yes;
}
} // namespace

bool ModelIO::isBinarySTL(const char* path)
{
    qint64 size = 0;
    FilePtr f = openFile(path, size);
    if (!f)
        return false;
    unsigned char head[84];
    if (std::fread(head, 1, sizeof head, f.get()) == sizeof head) {
        // 64-bit, so a huge count cannot wrap onto a small file's size.
        const qint64 expected = kHeaderBytes + kRecordBytes * qint64(readU32(head + 80));
        if (expected == size)
            return true;
    }
    std::rewind(f.get());
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) {
        for (size_t i = 0; i < n; ++i)
            if (buf[i] > 0x7F)
                return true;
    }
    return false;
}

bool ModelIO::loadVolumeSTL_binary_new(const char* path)
{
    qint64 size = 0;
    FilePtr f = openToLoad(path, cancelRequested.requested(), size,
                           [this](const std::string& reason, bool fatal) { setFailure(reason, fatal); });
    if (!f)
        return false;
    unsigned char head[84];
    if (std::fread(head, 1, sizeof head, f.get()) != sizeof head) {
        setFailure(readerSaid(QT_TRANSLATE_NOOP("ModelReader", "too short for a binary STL")), false);
        return false;
    }
    const uint32_t count = readU32(head + 80);
    // Trust the declared count only as far as the file can hold records.
    const qint64 available = (size - kHeaderBytes) / kRecordBytes;
    if (qint64(count) > available) {
        setFailure(readerSaid(QT_TRANSLATE_NOOP("ModelReader", "binary STL cut short: %1 of %2 triangles present"),
                              {QString::number(available), QString::number(count)}),
                   false);
        return false;
    }
    zoltVolume* model = currentVolume;
    // Corner numbers of the parallel weld are 32-bit.
    if (count >= kParallelWeldFaces && count < uint32_t(INT32_MAX / 3)
        && omp_get_max_threads() >= kParallelWeldThreads) {
        if (!readAndWeldBinary(f.get(), count))
            return false;
        f.reset();
        if (model->faces.empty()) {
            setFailure(readerSaid(QT_TRANSLATE_NOOP("ModelReader", "no triangle found")), false);
            return false;
        }
        return finishIndexed();
    }
    // A closed mesh has half as many vertices as faces; the count is checked
    // against the file size above, so populating costs no more than the
    // tables would take anyway.
    reserveHuge(model->faces, count, true);
    reserveHuge(model->vertices, count / 2 + 16, true);
    vertexHash.reserve(count / 2 + 16);

    // Chunks small enough that progress moves by about a percent each.
    const size_t kChunkRecords = std::clamp<size_t>(count / 128, 64, 4096);
    std::vector<unsigned char> chunk(kChunkRecords * kRecordBytes);
    std::vector<DecodedCorner> corners(kChunkRecords * 3);
    uint32_t done = 0;
    while (done < count) {
        const size_t want = std::min<size_t>(kChunkRecords, count - done);
        if (std::fread(chunk.data(), kRecordBytes, want, f.get()) != want) {
            setFailure(readerSaid(QT_TRANSLATE_NOOP("ModelReader", "binary STL cut short while reading")), false);
            return false;
        }
        for (size_t r = 0; r < want; ++r) {
            const unsigned char* rec = chunk.data() + r * kRecordBytes + 12;
            for (int k = 0; k < 3; ++k, rec += 12) {
                const FPoint3 p(readFloat(rec), readFloat(rec + 4), readFloat(rec + 8));
                if (!micrometresFit(p)) {
                    acceptPoint(p, CornerPlace::Triangle, int64_t(done) + int64_t(r) + 1);
                    return false;
                }
                corners[r * 3 + k] = decodeCorner(p);
            }
        }
        if (!weldBatch(corners, want))
            return false;
        done += uint32_t(want);
        updateReadProgress(kHeaderBytes + qint64(done) * kRecordBytes);
        // Seen before the next chunk is read.
        if (stopAsked())
            return false;
    }
    f.reset();
    if (model->faces.empty()) {
        setFailure(readerSaid(QT_TRANSLATE_NOOP("ModelReader", "no triangle found")), false);
        return false;
    }
    return finishIndexed();
}

bool ModelIO::readAndWeldBinary(FILE* f, uint32_t count)
{
    const int fd = fileno(f);
    const int64_t corners = int64_t(count) * 3;
    // Three floats a corner, filled by the threads that read its records;
    // the count is checked against the file size, so this is smaller than
    // the file.
    std::unique_ptr<float[]> points(new float[size_t(corners) * 3]);
    adviseHugePages(points.get(), size_t(corners) * 3 * sizeof(float));
    const int teamSize = omp_get_max_threads();
    // The first record missing from the file and the first corner that does
    // not fit, over all threads.
    int64_t missing = count;
    int64_t firstBad = corners;
    // Only the calling thread, which the cancel reaches, reads the request.
    std::atomic<bool> cancelled {false};
    engine::RegionFailure failure(&cancelled);
#pragma omp parallel num_threads(teamSize) reduction(min : missing, firstBad)
    failure.guard([&] {
        const int64_t threads = omp_get_num_threads(), t = omp_get_thread_num();
        const int64_t from = int64_t(count) * t / threads, to = int64_t(count) * (t + 1) / threads;
        constexpr int64_t kChunk = 1024;
        std::vector<unsigned char> chunk(size_t(kChunk * kRecordBytes));
        int64_t myMissing = count, myBad = corners;
        for (int64_t r = from; r < to && !cancelled.load(std::memory_order_relaxed); r += kChunk) {
            const int64_t want = std::min(kChunk, to - r);
            const size_t bytes = size_t(want * kRecordBytes);
            const off_t at = off_t(kHeaderBytes + r * kRecordBytes);
            size_t got = 0;
            while (got < bytes) {
                const ssize_t n = pread(fd, chunk.data() + got, bytes - got, at + off_t(got));
                if (n <= 0)
                    break;
                got += size_t(n);
            }
            const int64_t whole = int64_t(got) / kRecordBytes;
            for (int64_t k = 0; k < whole; ++k) {
                const unsigned char* rec = chunk.data() + k * kRecordBytes + 12;
                float* out = points.get() + (r + k) * 9;
                for (int j = 0; j < 9; ++j)
                    out[j] = float(readFloat(rec + 4 * j));
                for (int j = 0; j < 3 && myBad == corners; ++j)
                    if (!micrometresFit(FPoint3(double(out[3 * j]), double(out[3 * j + 1]), double(out[3 * j + 2]))))
                        myBad = (r + k) * 3 + j;
            }
            if (whole < want) {
                myMissing = r + whole;
                break;
            }
            // Progress from the calling thread, which reads the first share.
            if (t == 0) {
                updateReadProgress(kHeaderBytes + (r + want) * threads * kRecordBytes);
                if (cancelRequested)
                    cancelled.store(true, std::memory_order_relaxed);
            }
        }
        missing = myMissing;
        firstBad = myBad;
    });
    failure.rethrow();
    if (cancelled.load()) {
        setFailure(readerSaid(QT_TRANSLATE_NOOP("ModelReader", "loading cancelled")), true);
        return false;
    }
    // One thread reading in chunks stops at the chunk the file ends in,
    // having checked the corners of the chunks before it.
    const int64_t serialChunk = std::clamp<int64_t>(count / 128, 64, 4096);
    const int64_t checked = missing < int64_t(count) ? missing / serialChunk * serialChunk * 3 : corners;
    if (firstBad < checked) {
        const float* p = points.get() + firstBad * 3;
        acceptPoint(FPoint3(double(p[0]), double(p[1]), double(p[2])), CornerPlace::Triangle, firstBad / 3 + 1);
        return false;
    }
    if (missing < int64_t(count)) {
        setFailure(readerSaid(QT_TRANSLATE_NOOP("ModelReader", "binary STL cut short while reading")), false);
        return false;
    }
    updateReadProgress(kHeaderBytes + int64_t(count) * kRecordBytes);
    if (stopAsked())
        return false;
    return weldFloatCorners(points.get(), corners);
}

bool ModelIO::loadVolumeSTL_ascii_new(const char* path)
{
    qint64 size = 0;
    FilePtr f = openToLoad(path, cancelRequested.requested(), size,
                           [this](const std::string& reason, bool fatal) { setFailure(reason, fatal); });
    if (!f)
        return false;
    std::string line;
    line.reserve(256);
    // Batches small enough that progress moves by about a percent each; a
    // facet takes some 250 bytes of text.
    const size_t kBatchFaces = std::clamp<size_t>(size_t(size / 250 / 128), 64, 4096);
    // Room from the size: untouched reservations cost no memory, and a
    // close guess saves the copies of growing big tables.
    reserveHuge(currentVolume->faces, size_t(size / 100));
    reserveHuge(currentVolume->vertices, size_t(size / 200));
    vertexHash.reserve(size_t(size / 500));
    std::vector<DecodedCorner> corners;
    corners.reserve(kBatchFaces * 3);
    qint64 position = 0;
    qint64 lineNumber = 0;
    while (fgets_meshmodel(line, f.get())) {
        position += qint64(line.size()) + 1;
        ++lineNumber;
        FPoint3 p(0, 0, 0);
        const VertexLine kind = scanVertexLine(line, p);
        if (kind == VertexLine::No)
            continue;
        if (kind == VertexLine::BadNumber || !micrometresFit(p)) {
            if (kind == VertexLine::BadNumber)
                setFailure(cornerRefusal(CornerPlace::Line, lineNumber), true);
            else
                acceptPoint(p, CornerPlace::Line, lineNumber);
            return false;
        }
        corners.push_back(decodeCorner(p));
        if (corners.size() == kBatchFaces * 3) {
            if (!weldBatch(corners, kBatchFaces))
                return false;
            corners.clear();
            updateReadProgress(position);
            if (stopAsked())
                return false;
        }
    }
    f.reset();
    // A last face with fewer than three corners is dropped, as before.
    if (!weldBatch(corners, corners.size() / 3))
        return false;
    updateReadProgress(position);
    if (stopAsked())
        return false;
    if (currentVolume->faces.empty()) {
        setFailure(readerSaid(QT_TRANSLATE_NOOP("ModelReader", "no triangle found")), false);
        return false;
    }
    return finishIndexed();
}
