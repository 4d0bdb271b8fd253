#pragma once
// A processor window that takes everything and shows nothing; tests and
// benchmarks override only what they watch.
#include "slicer/ProcessorWindow.h"

class QuietWindow : public ProcessorWindow {
public:
    ProgressSink* progressSink() override { return nullptr; }
    void showWarning(const QString&) override {}
    void updateLayerPaths(engine::GCodeExport&) override {}
    void clearLayerPaths() override {}
    QString printerModelCode() const override { return QStringLiteral("KV520"); }
    int platformAdhesion() const override { return 0; }
    void setGcodeModel(const QString&) override {}
    void setGcodeMaterial(int) override {}
    void setGcodePrintTime(double) override {}
    void setGcodeFilament(double) override {}
    void setGcodeMass(double) override {}
    void setPrintString() override {}
};
