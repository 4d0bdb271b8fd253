/*
 * Tries each candidate orientation on one plate model and records three costs and a picture for
 * it. optimize drives the loop: it turns the model from its saved orientation, drops it on the
 * platform, computes support volume and overhang, cuts layers and sums the thin regions. The order
 * matters, because calcThickness reads the layers that slicing leaves in the model. Results share
 * one index with rotationAngles and rotationAxes. Whether the run finishes, is cancelled or runs
 * out of memory, the model is turned back before optimize ends.
 */
#include "analysis/zoltPrintOptimum.h"
#include "viewer/VboVolume.h"

#include "analysis/AnalysisHost.h"
#include "analysis/AnalysisView.h"
#include "analysis/ModelLayers.h"
#include "analysis/zoltVolumeAnalysis.h"
#include "engine/ConfigSettings.h"
#include "engine/RegionFailure.h"
#include "model/zoltVolume.h"
#include "profiles/EngineSettings.h"
#include "slicer/ProgressSink.h"
#include "slicer/SupportStorage.h"
#include "slicer/SupportVolume.h"
#include "slicer/ZOLTfffProcessor.h"
#include "slicer/zoltDataStorage.h"

#include <QObject>
#include <cmath>
#include <cstdio>
#include <ctime>

zoltPrintOptimum::zoltPrintOptimum()
{
    // The angles and axes come from the table that rotateModelSelected also uses, so a candidate
    // index means the same turn in both classes.
    for (int i = 0; i < zoltVolumeAnalysis::candidateCount; ++i) {
        rotationAngles.push_back(zoltVolumeAnalysis::candidateAngles[i]);
        const double* a = zoltVolumeAnalysis::candidateAxes[i];
        rotationAxes.emplace_back(a[0], a[1], a[2]);
    }
    cost_supportFilamentLength.assign(rotationAxes.size(), 0.0);
    cost_overhangLength.assign(rotationAxes.size(), 0.0);
    cost_thicknessRigionLength.assign(rotationAxes.size(), 0.0);
    thumbnailImages.assign(rotationAxes.size(), QImage());
}

void zoltPrintOptimum::orienting()
{
    if (m_window && m_volume)
        placeModelForCutting(*m_window, *m_volume);
}

void zoltPrintOptimum::slicing()
{
    if (!m_window || !m_volume)
        return;
    cutModelIntoLayers(*m_window, *m_volume);
}

double zoltPrintOptimum::calcThickness()
{
    if (!m_volume)
        return 0.0;
    const std::vector<SliceLayer>& layers = m_volume->layers;
    std::vector<double> perLayer(layers.size(), 0.0);
    const int count = int(layers.size());
    engine::RegionFailure failure;
#pragma omp parallel for schedule(dynamic, 1) if (count > 1)
    // An exception must not leave an OpenMP region, so each layer runs inside guard and rethrow
    // follows the loop. Each layer writes its own slot of perLayer, and adding them up in order
    // afterwards keeps the total independent of thread timing.
    for (int L = 0; L < count; ++L) failure.guard([&] {
        double sum = 0.0;
        for (const SliceLayerPart& part : layers[size_t(L)].parts) {
            // Anything narrower than about 400 micrometres vanishes in the
            // inward step and is not grown back.
            const engine::Polygons inner = part.outline.offset(-200);
            // A wall 1000 micrometres wide shrinks to 600 and grows to 1100, which covers it, so
            // nothing remains after the difference. A wall 300 wide disappears in the first step
            // and its whole area counts. The extra 50 per side keeps small offset errors along
            // thick walls from counting as thin.
            const engine::Polygons grown = inner.offset(250);
            const engine::Polygons thin = part.outline.difference(grown);
            // Area is signed by orientation, so holes in a thin region are subtracted. The sum is
            // in square micrometres.
            for (const ClipperLib::Path& path : thin.paths())
                sum += ClipperLib::Area(path);
        }
        perLayer[size_t(L)] = sum;
    });
    failure.rethrow();
    double total = 0.0;
    for (double v : perLayer)
        total += v;
    return total;
}

bool zoltPrintOptimum::optimize(AnalysisHost* window, AnalysisView* view, int modelIndex, double supportAngle)
{
    if (!window || !view)
        return false;
    zoltDataStorage& plate = window->plate();
    if (modelIndex < 0 || modelIndex >= int(plate.volumes.size()))
        return false;
    if (supportAngle == 0.0)
        supportAngle = 1.0;
    ConfigSettings* config = &window->engineSettings().record();
    window->processor().setConfig(config);

    setMainWindow(window);
    zoltVolume* model = plate.getVolume(modelIndex);
    setVolume(model);
    VboVolume& display = *model->vbo;
    // restore and each candidate start from this saved orientation. Position, flags and modified
    // are kept separately so that restore can tell whether the model really stands where it stood.
    display.saveCurrentOrientation();
    const qglviewer::Vec formerPosition = display.getFrame().position();
    const qglviewer::Quaternion formerOrientation = display.getFrame().orientation();
    const bool formerFlags = display.isTranslated() || display.isRotated() || display.isScaled();
    const bool formerModified = model->modified;
    const std::clock_t start = std::clock();

    ProgressSink* sink = window->progressSink(QObject::tr("Calculating.."));
    if (sink) {
        sink->begin(QObject::tr("Optimized Print Direction Calculating.."), int(rotationAxes.size()) + 1);
        sink->setValue(0);
    }

    // Back to the former orientation on the plate. The support grid of the
    // plate was never touched, so when the model stands where it stood, it
    // keeps its former flags and the next slice rebuilds nothing.
    auto restore = [&]() {
        display.loadOrientation();
        view->dropSelectedOnPlatform();
        qglviewer::Frame& frame = display.getFrame();
        const qglviewer::Vec moved = frame.position() - formerPosition;
        const qglviewer::Quaternion q = frame.orientation();
        // The absolute dot product of two unit quaternions is 1 for equal rotations; the absolute
        // value is needed because q and -q describe the same turn.
        const double same = std::fabs(q[0] * formerOrientation[0] + q[1] * formerOrientation[1]
                                      + q[2] * formerOrientation[2] + q[3] * formerOrientation[3]);
        if (moved.norm() < 1e-3 && std::fabs(same - 1.0) < 1e-9) {
            // Writing back the exact former values removes the small drift the check tolerates, so
            // repeated runs do not add up.
            frame.setPositionAndOrientation(formerPosition, formerOrientation);
            display.calc_size();
            if (!formerFlags)
                display.clearTransformFlags();
            model->modified = formerModified;
        } else {
            model->modified = true;
        }
        if (sink)
            sink->end();
    };

    const int supportDegrees = int(supportAngle);
    try {
        for (size_t i = 0; i < rotationAxes.size(); ++i) {
            clear();
            setMainWindow(window);
            setVolume(model);
            // Each turn starts from the saved orientation; without this the candidates would pile
            // up, and the 90 degree turn would act on a model already turned by 180.
            display.loadOrientation();
            view->rotateSelected(rotationAngles[i], rotationAxes[i].x, rotationAxes[i].y, rotationAxes[i].z);
            view->dropSelectedOnPlatform();
            orienting();

            // A scratch grid: the plate's own grid holds the user's edits.
            SupportStorage scratch;
            double overhang = 0.0;
            cost_supportFilamentLength[i] = calSupportVol(scratch, model, supportDegrees, true,
                                                          config->supportXYDistance, config->supportZDistance,
                                                          overhang);
            cost_overhangLength[i] = overhang;
            // Cancel is polled after each of the two long steps. Costs already written stay in the
            // vectors, so after a false return they can mix this run's values with older ones.
            if (sink && sink->wasCanceled()) {
                restore();
                return false;
            }
            slicing();
            cost_thicknessRigionLength[i] = calcThickness();
            if (sink && sink->wasCanceled()) {
                restore();
                return false;
            }
            // The picture has to be taken here, while the model still stands in this candidate's
            // orientation.
            thumbnailImages[i] = view->thumbnailOfSelected();
            if (sink)
                sink->setValue(int(i) + 1);
        }
    } catch (const std::bad_alloc&) {
        // The model stands where it stood before the caller tells the user.
        restore();
        throw;
    }
    std::printf("PRINT OPTIMUM DURATION: %lf\n", double(std::clock() - start) / 1000000.0);
    std::fflush(stdout);
    restore();
    return true;
}
