// Fuzz entry point for the model loader: the first byte picks the file
// extension (and whether to cancel part-way), the rest is the file. Every
// load must either fail leaving no model, or give a mesh whose indices all
// hold; the record must then bind its display instance and bound itself.
#include "model/ModelIO.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const char* const kExtensions[] = {".stl", ".STL", ".obj", ".ply", ".amf", ".Stl"};

const std::string& workFolder()
{
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/model-fuzz-XXXXXX";
        if (!mkdtemp(t.data()))
            std::abort();
        return t;
    }();
    return folder;
}

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void checkModel(zoltVolume& m)
{
    const int64_t vertices = int64_t(m.vertices.size());
    const int64_t faces = int64_t(m.faces.size());
    check(vertices > 0 && faces > 0);
    for (const VolumeFace& f : m.faces)
        for (int k = 0; k < 3; ++k) {
            check(f.vertexIndex[k] >= 0 && f.vertexIndex[k] < vertices);
            check(f.neighborFace[k] >= -1 && f.neighborFace[k] < faces);
        }
    check(!m.materials.empty() && m.materials.back().faceEnd == faces);
    for (size_t i = 1; i < m.materials.size(); ++i)
        check(m.materials[i - 1].faceEnd >= 0 && m.materials[i - 1].faceEnd <= m.materials[i].faceEnd);
    for (const VolumeVertex& v : m.vertices)
        check(micrometresFit(v.pointMM));
    m.init();
    m.min();
    m.max();
    check(m.vbo.get().volume() == &m);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    const size_t extensions = sizeof kExtensions / sizeof kExtensions[0];
    const std::string path = workFolder() + "/input" + kExtensions[(selector & 0x7F) % extensions];
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size > 1 && std::fwrite(data + 1, 1, size - 1, f) != size - 1)
        std::abort();
    std::fclose(f);

    ModelIO io;
    if (selector & 0x80) {
        // Cancel once progress passes a point taken from the input.
        const int at = int(size % 101);
        QObject::connect(&io, &ModelIO::fileCurrentLocate, &io, [&io, at](int v) {
            if (v >= at)
                io.LoadCancel();
        });
    }
    std::vector<zoltVolume> models(1);
    const bool ok = io.loadModel(path.c_str(), models);
    check(ok ? models.size() >= 2 : models.size() == 1);
    for (size_t i = 1; i < models.size(); ++i)
        checkModel(models[i]);
    std::remove(path.c_str());
    return 0;
}
