// Loading a one-million-triangle model from OBJ, binary PLY and zipped AMF,
// generated here: time, triangles per second and peak memory. Then a sphere
// as AMF beside its binary STL twin, also declared windows-1252, with a
// Latin-1 byte and no declaration, with a comment after its root, and cut at
// 90 % (refused where it ends); a packed AMF that inflates a thousandfold,
// refused as it inflates; and an AMF of 100,000 volumes with and without
// 100,000 materials, whose colours are found by id; and 100,000 one-triangle
// objects as AMF beside the same triangles as one binary STL, the peak memory
// of each load.
#include "model/ModelIO.h"
#include "support/BenchModels.h"
#include "support/BenchSupport.h"

#include "engine/TextFormat.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <cstdint>
#include <map>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <zip.h>

namespace {

// A closed torus of rings x segments vertices and twice as many triangles.
struct Torus {
    int rings = 1000;
    int segments = 500;

    int64_t vertices() const { return int64_t(rings) * segments; }
    int64_t triangles() const { return 2 * vertices(); }

    void point(int64_t i, double p[3]) const
    {
        const double u = 2 * M_PI * double(i / segments) / rings, v = 2 * M_PI * double(i % segments) / segments;
        const double r = 40.0 + 10.0 * std::cos(v);
        p[0] = r * std::cos(u);
        p[1] = r * std::sin(u);
        p[2] = 10.0 * std::sin(v);
    }

    template <class Sink>
    void forEachTriangle(Sink&& sink) const
    {
        auto at = [&](int a, int b) { return int32_t((a % rings) * segments + (b % segments)); };
        for (int a = 0; a < rings; ++a)
            for (int b = 0; b < segments; ++b) {
                sink(at(a, b), at(a + 1, b), at(a + 1, b + 1));
                sink(at(a, b), at(a + 1, b + 1), at(a, b + 1));
            }
    }
};

// Where the files are made: a folder of their own, or the one named by
// MODEL_FILES_BENCH_KEEP, where the sphere files stay from one run to the
// next, so that a run of the program times the loads alone and slice_bench
// can slice the same files.
QString keptFolder()
{
    static const QString kept = QString::fromLocal8Bit(qgetenv("MODEL_FILES_BENCH_KEEP"));
    return kept;
}

QString folderPath()
{
    static QTemporaryDir dir;
    return keptFolder().isEmpty() ? dir.path() : keptFolder();
}

// Text produced in pieces and handed on whenever it grows large.
class Chunks {
public:
    explicit Chunks(std::function<void(const std::string&)> sink)
        : m_sink(std::move(sink))
    {
    }
    std::string& text() { return m_text; }
    void spill(bool always = false)
    {
        if (always || m_text.size() > (1u << 20)) {
            m_sink(m_text);
            m_text.clear();
        }
    }

private:
    std::function<void(const std::string&)> m_sink;
    std::string m_text;
};

void writeObj(const Torus& t, Chunks& out)
{
    std::string& s = out.text();
    s += "# torus\n";
    for (int64_t i = 0; i < t.vertices(); ++i) {
        double p[3];
        t.point(i, p);
        s += "v";
        for (double c : p) {
            s += ' ';
            engine::appendFixed(s, c, 6);
        }
        s += '\n';
        out.spill();
    }
    t.forEachTriangle([&](int32_t a, int32_t b, int32_t c) {
        s += "f " + std::to_string(a + 1) + ' ' + std::to_string(b + 1) + ' ' + std::to_string(c + 1) + '\n';
        out.spill();
    });
}

void writePly(const Torus& t, Chunks& out)
{
    std::string& s = out.text();
    s += "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(t.vertices())
        + "\nproperty float x\nproperty float y\nproperty float z\nelement face " + std::to_string(t.triangles())
        + "\nproperty list uchar int vertex_indices\nend_header\n";
    for (int64_t i = 0; i < t.vertices(); ++i) {
        double p[3];
        t.point(i, p);
        const float f[3] = {float(p[0]), float(p[1]), float(p[2])};
        s.append(reinterpret_cast<const char*>(f), sizeof f);
        out.spill();
    }
    t.forEachTriangle([&](int32_t a, int32_t b, int32_t c) {
        s.push_back(3);
        const int32_t idx[3] = {a, b, c};
        s.append(reinterpret_cast<const char*>(idx), sizeof idx);
        out.spill();
    });
}

void writeAmf(const Torus& t, Chunks& out)
{
    std::string& s = out.text();
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<amf unit=\"millimeter\">\n <object id=\"0\">\n  <mesh>\n"
         "   <vertices>\n";
    for (int64_t i = 0; i < t.vertices(); ++i) {
        double p[3];
        t.point(i, p);
        s += "    <vertex><coordinates><x>";
        engine::appendFixed(s, p[0], 6);
        s += "</x><y>";
        engine::appendFixed(s, p[1], 6);
        s += "</y><z>";
        engine::appendFixed(s, p[2], 6);
        s += "</z></coordinates></vertex>\n";
        out.spill();
    }
    s += "   </vertices>\n   <volume materialid=\"1\">\n";
    t.forEachTriangle([&](int32_t a, int32_t b, int32_t c) {
        s += "    <triangle><v1>" + std::to_string(a) + "</v1><v2>" + std::to_string(b) + "</v2><v3>" + std::to_string(c)
            + "</v3></triangle>\n";
        out.spill();
    });
    s += "   </volume>\n  </mesh>\n </object>\n <material id=\"1\"><color><r>1</r><g>0.5</g><b>0</b></color></material>\n"
         "</amf>\n";
}

std::string fileFor(const std::string& kind)
{
    static std::map<std::string, std::string> made;
    auto it = made.find(kind);
    if (it != made.end())
        return it->second;
    const Torus torus;
    const std::string path = QDir(folderPath()).filePath(QString::fromStdString("torus." + kind)).toStdString();
    if (kind == "amf") {
        zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
        zip_fileinfo info {};
        zipOpenNewFileInZip(zf, "torus.amf", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_BEST_SPEED);
        Chunks out([&](const std::string& s) { zipWriteInFileInZip(zf, s.data(), unsigned(s.size())); });
        writeAmf(torus, out);
        out.spill(true);
        zipCloseFileInZip(zf);
        zipClose(zf, nullptr);
    } else {
        FILE* f = std::fopen(path.c_str(), "wb");
        Chunks out([&](const std::string& s) { std::fwrite(s.data(), 1, s.size(), f); });
        kind == "obj" ? writeObj(torus, out) : writePly(torus, out);
        out.spill(true);
        std::fclose(f);
    }
    made[kind] = path;
    return path;
}

// One model file of `count` models loaded again and again: time and how far
// the peak memory rose.
void loadFile(benchmark::State& state, const std::string& path, int64_t triangles, size_t count = 1)
{
    std::size_t extra = 0;
    for (auto _ : state) {
        std::vector<zoltVolume> models;
        ModelIO io;
        bool ok = false;
        extra = benchsupport::quietPeakRssGrowth([&] { ok = io.loadModel(path.c_str(), models); });
        int64_t faces = 0;
        for (const zoltVolume& m : models)
            faces += int64_t(m.faces.size());
        if (!ok || models.size() != count || faces != triangles) {
            state.SkipWithError("load failed");
            break;
        }
        state.PauseTiming();
        models.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * triangles);
    state.counters["triangles"] = double(triangles);
    state.counters["load_peak_MB"] = double(extra) / (1024.0 * 1024.0);
    benchsupport::reportPeakRss(state);
}

void load(benchmark::State& state, const std::string& kind)
{
    loadFile(state, fileFor(kind), Torus().triangles());
}

void BM_LoadObj(benchmark::State& state) { load(state, "obj"); }
void BM_LoadBinaryPly(benchmark::State& state) { load(state, "ply"); }
void BM_LoadZippedAmf(benchmark::State& state)
{
    load(state, "amf");
}

// The loading sphere as binary STL, or as AMF (plain or zipped) laid out as
// the program writes one, its vertices numbered as the triangles first use
// them; its coordinates are the STL's exactly (the shortest text that reads
// back as each), where the program writes six decimals, so both load into
// one mesh and slice to one G-code.
std::string sphereFile(int64_t wanted, const std::string& kind)
{
    static std::map<std::pair<int64_t, std::string>, std::string> made;
    const auto key = std::make_pair(wanted, kind);
    auto it = made.find(key);
    if (it != made.end())
        return it->second;
    const std::string path =
        QDir(folderPath()).filePath(QString::fromStdString("sphere_" + std::to_string(wanted) + "." + kind))
            .toStdString();
    if (!keptFolder().isEmpty() && QFile::exists(QString::fromStdString(path))) {
        made[key] = path;
        return path;
    }
    using Corner = std::array<float, 3>;
    if (kind == "binary.stl") {
        if (!benchmodels::writeSphereStl(path, wanted))
            return std::string();
        made[key] = path;
        return path;
    }
    struct CornerHash {
        size_t operator()(const Corner& c) const
        {
            uint32_t b[3];
            std::memcpy(b, c.data(), sizeof b);
            return (size_t(b[0]) * 0x9E3779B97F4A7C15ull) ^ (size_t(b[1]) * 0xC2B2AE3D27D4EB4Full) ^ b[2];
        }
    };
    std::unordered_map<Corner, int64_t, CornerHash> index;
    std::vector<Corner> points;
    std::vector<std::array<int64_t, 3>> triangles;
    benchmodels::sphere(wanted, [&](const Corner& a, const Corner& b, const Corner& c) {
        std::array<int64_t, 3> t;
        const Corner* corners[3] = {&a, &b, &c};
        for (int k = 0; k < 3; ++k) {
            const auto found = index.emplace(*corners[k], int64_t(points.size()));
            if (found.second)
                points.push_back(*corners[k]);
            t[size_t(k)] = found.first->second;
        }
        triangles.push_back(t);
    });
    zipFile zf = nullptr;
    FILE* f = nullptr;
    if (kind == "zipped.amf") {
        zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
        zip_fileinfo info {};
        zipOpenNewFileInZip(zf, "sphere.amf", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
    } else {
        f = std::fopen(path.c_str(), "wb");
    }
    Chunks out([&](const std::string& text) {
        if (zf)
            zipWriteInFileInZip(zf, text.data(), unsigned(text.size()));
        else
            std::fwrite(text.data(), 1, text.size(), f);
    });
    std::string& s = out.text();
    if (kind == "windows-1252.amf")
        s += "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<amf>\n  <metadata type=\"name\">Kugel \x80</metadata>\n";
    else if (kind == "latin1.amf")
        s += "<amf>\n  <metadata type=\"name\">W\xFC""rfel</metadata>\n";
    else
        s += "<?xml version=\"1.0\"?>\n<amf>\n";
    s += "  <object>\n    <mesh>\n      <vertices>\n";
    for (const Corner& p : points) {
        s += "        <vertex>\n          <coordinates>\n";
        for (int k = 0; k < 3; ++k) {
            s += "            <";
            s += char('x' + k);
            s += '>';
            // The shortest text that reads back as the STL's float, so both
            // files hold the same mesh and slice alike.
            char number[32];
            s.append(number, std::to_chars(number, number + sizeof number, double(p[size_t(k)])).ptr);
            s += "</";
            s += char('x' + k);
            s += ">\n";
        }
        s += "          </coordinates>\n        </vertex>\n";
        out.spill();
    }
    s += "      </vertices>\n      <volume>\n";
    for (const auto& t : triangles) {
        s += "        <triangle>\n";
        for (int k = 0; k < 3; ++k)
            s += "          <v" + std::to_string(k + 1) + ">" + std::to_string(t[size_t(k)]) + "</v"
                + std::to_string(k + 1) + ">\n";
        s += "        </triangle>\n";
        out.spill();
    }
    s += "      </volume>\n    </mesh>\n  </object>\n</amf>\n";
    if (kind == "comment.amf")
        s += "<!-- written by hand -->\n";
    out.spill(true);
    if (zf) {
        zipCloseFileInZip(zf);
        zipClose(zf, nullptr);
    } else {
        if (kind == "cut.amf" && (std::fflush(f) != 0 || ftruncate(fileno(f), ftell(f) / 10 * 9) != 0))
            return std::string();
        std::fclose(f);
    }
    made[key] = path;
    return path;
}

// The same sphere from each file.
void loadSphere(benchmark::State& state, const std::string& kind)
{
    loadFile(state, sphereFile(state.range(0), kind), benchmodels::sphereTriangles(state.range(0)));
}

// Three loads of each sphere file; one with MODEL_FILES_BENCH_ONCE set, so
// that a run of the program over kept files is one load, timed whole.
int64_t sphereLoads()
{
    return qEnvironmentVariableIsSet("MODEL_FILES_BENCH_ONCE") ? 1 : 3;
}

void BM_LoadSphereBinaryStl(benchmark::State& state) { loadSphere(state, "binary.stl"); }
void BM_LoadSphereAmf(benchmark::State& state) { loadSphere(state, "plain.amf"); }
void BM_LoadSphereZippedAmf(benchmark::State& state) { loadSphere(state, "zipped.amf"); }
void BM_LoadSphereAmfWindows1252(benchmark::State& state) { loadSphere(state, "windows-1252.amf"); }
void BM_LoadSphereAmfLatin1Byte(benchmark::State& state) { loadSphere(state, "latin1.amf"); }
void BM_LoadSphereAmfCommentAfterRoot(benchmark::State& state) { loadSphere(state, "comment.amf"); }

// A file loaded again and again that must be refused with the given words
// in its reason: time and how far the peak memory rose.
void refuseFile(benchmark::State& state, const std::string& path, const char* reason)
{
    std::size_t extra = 0;
    for (auto _ : state) {
        std::vector<zoltVolume> models;
        ModelIO io;
        bool ok = true;
        extra = benchsupport::quietPeakRssGrowth([&] { ok = io.loadModel(path.c_str(), models); });
        if (ok || io.failureReason().find(reason) == std::string::npos) {
            state.SkipWithError((std::string("not refused with \"") + reason + "\"").c_str());
            break;
        }
    }
    state.counters["load_peak_MB"] = double(extra) / (1024.0 * 1024.0);
    benchsupport::reportPeakRss(state);
}

// The plain sphere cut at 90 %: refused where the text ends, not read again.
void BM_RefuseCutSphereAmf(benchmark::State& state)
{
    refuseFile(state, sphereFile(state.range(0), "cut.amf"), "it ends before its root element is closed");
}

// One GiB of zeros packed into about one MiB: refused once it inflates past
// its bound, not after inflating whole.
void BM_RefuseInflatingAmf(benchmark::State& state)
{
    const std::string path = QDir(folderPath()).filePath("inflating.amf").toStdString();
    {
        zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
        zip_fileinfo info {};
        zipOpenNewFileInZip(zf, "inflating.amf", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_BEST_COMPRESSION);
        const std::string zeros(size_t(1) << 20, '\0');
        for (int i = 0; i < 1024; ++i)
            zipWriteInFileInZip(zf, zeros.data(), unsigned(zeros.size()));
        zipCloseFileInZip(zf);
        zipClose(zf, nullptr);
    }
    refuseFile(state, path, "inflates past");
}

// One object of `volumes` tetrahedra, each a volume of its own material;
// `materials` materials (0 or as many as volumes) give their colours, listed
// last first so no id is found where a scan would start.
void BM_LoadAmfMaterials(benchmark::State& state)
{
    const int volumes = 100000;
    const int materials = int(state.range(0));
    const std::string path
        = QDir(folderPath()).filePath(QString("materials_%1.amf").arg(materials)).toStdString();
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        Chunks out([&](const std::string& s) { std::fwrite(s.data(), 1, s.size(), f); });
        std::string& s = out.text();
        s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<amf unit=\"millimeter\">\n";
        for (int m = materials - 1; m >= 0; --m) {
            s += " <material id=\"" + std::to_string(m) + "\"><color><r>0.5</r><g>0.25</g><b>"
                + std::to_string(m % 100) + "e-2</b></color></material>\n";
            out.spill();
        }
        s += " <object id=\"0\">\n  <mesh>\n   <vertices>\n";
        const double corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int v = 0; v < volumes; ++v) {
            for (const auto& c : corners)
                s += "    <vertex><coordinates><x>" + std::to_string(c[0] + 2 * (v % 300)) + "</x><y>"
                    + std::to_string(c[1] + 2 * (v / 300)) + "</y><z>" + std::to_string(c[2]) + "</z></coordinates></vertex>\n";
            out.spill();
        }
        s += "   </vertices>\n";
        const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
        for (int v = 0; v < volumes; ++v) {
            s += "   <volume materialid=\"" + std::to_string(v) + "\">\n";
            for (const auto& t : faces)
                s += "    <triangle><v1>" + std::to_string(4 * v + t[0]) + "</v1><v2>" + std::to_string(4 * v + t[1])
                    + "</v2><v3>" + std::to_string(4 * v + t[2]) + "</v3></triangle>\n";
            s += "   </volume>\n";
            out.spill();
        }
        s += "  </mesh>\n </object>\n</amf>\n";
        out.spill(true);
        std::fclose(f);
    }
    for (auto _ : state) {
        std::vector<zoltVolume> models;
        ModelIO io;
        bool ok = false;
        {
            benchsupport::QuietStdout quiet;
            ok = io.loadModel(path.c_str(), models);
        }
        if (!ok || models.size() != 1 || models[0].materials.size() != size_t(volumes)
            || (materials > 0 && models[0].materials.back().color != ModelColor(127, 63, 255 * 99 / 100, 255))) {
            state.SkipWithError("load failed");
            break;
        }
        state.PauseTiming();
        models.clear();
        state.ResumeTiming();
    }
    state.counters["volumes"] = volumes;
    state.counters["materials"] = materials;
}

// 100,000 one-triangle objects in one AMF, or the same triangles as one
// binary STL: what each load's peak rose by.
void BM_LoadOneTriangleObjects(benchmark::State& state)
{
    const int objects = 100000;
    const bool amf = state.range(0) == 1;
    const std::string path = QDir(folderPath()).filePath(amf ? "objects.amf" : "objects.stl").toStdString();
    auto corner = [](int o, int k, float p[3]) {
        p[0] = 10.0f + 0.3f * float(o % 316) + (k == 1 ? 0.2f : 0.0f);
        p[1] = 10.0f + 0.3f * float(o / 316) + (k == 2 ? 0.2f : 0.0f);
        p[2] = k == 2 ? 0.5f : 0.0f;
    };
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        Chunks out([&](const std::string& s) { std::fwrite(s.data(), 1, s.size(), f); });
        std::string& s = out.text();
        if (amf)
            s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<amf unit=\"millimeter\">\n";
        else
            s += std::string(80, '\0') + std::string("\xA0\x86\x01\0", 4); // 100,000 little-endian
        for (int o = 0; o < objects; ++o) {
            float p[3];
            if (amf) {
                s += " <object id=\"" + std::to_string(o) + "\"><mesh><vertices>";
                for (int k = 0; k < 3; ++k) {
                    corner(o, k, p);
                    s += "<vertex><coordinates><x>" + std::to_string(p[0]) + "</x><y>" + std::to_string(p[1]) + "</y><z>"
                        + std::to_string(p[2]) + "</z></coordinates></vertex>";
                }
                s += "</vertices><volume><triangle><v1>0</v1><v2>1</v2><v3>2</v3></triangle></volume></mesh></object>\n";
            } else {
                s.append(12, '\0');
                for (int k = 0; k < 3; ++k) {
                    corner(o, k, p);
                    s.append(reinterpret_cast<const char*>(p), sizeof p);
                }
                s.append(2, '\0');
            }
            out.spill();
        }
        if (amf)
            s += "</amf>\n";
        out.spill(true);
        std::fclose(f);
    }
    loadFile(state, path, objects, amf ? size_t(objects) : 1);
}

} // namespace

BENCHMARK(BM_LoadOneTriangleObjects)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadAmfMaterials)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadSphereBinaryStl)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(sphereLoads());
BENCHMARK(BM_LoadSphereAmf)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(sphereLoads());
BENCHMARK(BM_LoadSphereZippedAmf)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(sphereLoads());
BENCHMARK(BM_LoadSphereAmfWindows1252)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(sphereLoads());
BENCHMARK(BM_LoadSphereAmfLatin1Byte)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(sphereLoads());
BENCHMARK(BM_LoadSphereAmfCommentAfterRoot)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(sphereLoads());
BENCHMARK(BM_RefuseCutSphereAmf)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RefuseInflatingAmf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadObj)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadBinaryPly)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadZippedAmf)->Unit(benchmark::kMillisecond)->Iterations(1);

APP_BENCHMARK_MAIN();
