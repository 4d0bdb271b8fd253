// amf_load_probe <file> <times>: loads one model file again and again, as a
// window would, and prints each load's triangle count (-1 for a failed one)
// on a line "triangles: <count>" among the loader's own lines.
// Tests run two at once over one data folder.
#include "model/ModelIO.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: amf_load_probe <file> <times>\n");
        return 2;
    }
    const int times = std::atoi(argv[2]);
    for (int i = 0; i < times; ++i) {
        std::vector<zoltVolume> models;
        ModelIO io;
        const bool ok = io.loadModel(argv[1], models);
        long long faces = 0;
        for (const zoltVolume& m : models)
            faces += static_cast<long long>(m.faces.size());
        std::printf("triangles: %lld\n", ok ? faces : -1LL);
        std::fflush(stdout);
    }
    return 0;
}
