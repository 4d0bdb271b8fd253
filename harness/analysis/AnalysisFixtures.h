/*
 * Drives the analysis code with no display: one object answers the host, view and window
 * interfaces and owns the plate, settings, processor and sink they hand out. A model goes in
 * through add, which centres its display frame and selects it; turns and drops then act on the
 * selected display instance, and transferToMesh carries the result into the mesh. Dialog, delete
 * and repaint requests are merely counted, so a caller can check that they were made. An external
 * plate, once set, replaces the own one in whatever goes through plate(), while add still fills
 * the own store.
 */
#pragma once
// The window as the analysis sees it, without a window: the shipped KV520
// profiles, a plate, a scripted progress display and the viewer's
// selection, turns and drops done on the display instances directly.
#include "analysis/AnalysisHost.h"
#include "analysis/AnalysisView.h"
#include "analysis/AnalysisWindow.h"
#include "analysis/zoltPrintOptimum.h"
#include "analysis/zoltVolumeAnalysis.h"
#include "profiles/EngineSettings.h"
#include "profiles/PathFinder.h"
#include "slicer/ProgressSink.h"
#include "slicer/ZOLTfffProcessor.h"
#include "slicer/zoltDataStorage.h"
#include "harness/slicer/PlateFixtures.h"
#include "viewer/VboVolume.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace analysisfixtures {

// Cancels at the given poll of wasCanceled (0 is the first), and stays
// cancelled after it.
class ScriptedSink : public ProgressSink {
public:
    // A negative value leaves the script off, and wasCanceled then returns whatever canceled
    // holds.
    int cancelAtPoll = -1;
    mutable int polls = 0;
    mutable bool canceled = false;
    QString label;
    int maximum = -1;
    // Kept in order of arrival and not cleared by begin, so the values of several runs follow one
    // another.
    std::vector<int> values;
    int begins = 0, ends = 0;

    void begin(const QString& text, int max) override
    {
        label = text;
        maximum = max;
        ++begins;
    }
    void setValue(int value) override { values.push_back(value); }
    bool wasCanceled() const override
    {
        // With cancelAtPoll at 2, the calls that find polls at 0 and 1 return false and the third
        // returns true. The flag is stored, so later polls need no new comparison.
        if (!canceled && cancelAtPoll >= 0 && polls >= cancelAtPoll)
            canceled = true;
        ++polls;
        return canceled;
    }
    void end() override { ++ends; }
};

class FakeHost : public AnalysisHost, public AnalysisView, public AnalysisWindow {
public:
    zoltVolumeAnalysis analysis;
    zoltPrintOptimum optimum;
    QString mode = "advanced";
    int deleteRequests = 0, advancedDialogs = 0, easyDialogs = 0;
    EngineSettings settings;
    ZOLTfffProcessor proc;
    zoltDataStorage store;
    ScriptedSink sink;
    bool withSink = true;
    // Index into plate(), or -1 when nothing is selected.
    int selected = -1;
    int repaints = 0;
    int transfers = 0;
    int thumbnails = 0;
    bool menusEnabled = true;
    QString sinkTitle;
    // Another plate to work on (a view's), instead of the own one.
    zoltDataStorage* externalPlate = nullptr;

    FakeHost()
    {
        const QString folder = PathFinder::PathInApplicationOwnDirectory("profile/KV520");
        const QByteArray profilePath = (folder + "/profile_setting_value_PLA.ini").toUtf8();
        const QByteArray machinePath = (folder + "/machine_setting_value.ini").toUtf8();
        SliceProfile& profile = settings.editSliceProfile();
        MachineProfile& machine = settings.editMachineProfile();
        machine.model = "KV520";
        // A failed slice profile skips the machine file, since || stops at the first true operand.
        // Either failure is printed and construction still goes on.
        if (!profile.SetProfileDataDefault(profilePath.constData())
            || !machine.SetMachineDataDefault(machinePath.constData()))
            std::fprintf(stderr, "shipped KV520 profiles not found in %s\n", qPrintable(folder));
        profile.SetSliceProfileFromDefaultAll();
        machine.SetMachineProfileFromDefaultAll();
    }

    // A model shown where its file puts it, selected, resting on the plate.
    zoltVolume& add(const fixtures::Mesh& mesh, bool drop = true)
    {
        store.volumes.emplace_back();
        zoltVolume& model = store.volumes.back();
        fixtures::fill(model, mesh);
        // The box starts from the first vertex, so the mesh must have at least one.
        FPoint3 lo = model.vertices.front().pointMM, hi = lo;
        for (const VolumeVertex& v : model.vertices) {
            lo = FPoint3(std::min(lo.x, v.pointMM.x), std::min(lo.y, v.pointMM.y), std::min(lo.z, v.pointMM.z));
            hi = FPoint3(std::max(hi.x, v.pointMM.x), std::max(hi.y, v.pointMM.y), std::max(hi.z, v.pointMM.z));
        }
        // The frame's origin goes to the middle of the bounding box: x from 10 to 30 puts it at
        // 20.
        model.vbo->getFrame().setPosition(
            qglviewer::Vec((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2));
        model.vbo->calc_size();
        // This index counts in the own store, while the drop looks it up in plate(); the two agree
        // as long as no external plate is set.
        selected = int(store.volumes.size()) - 1;
        if (drop)
            dropSelectedOnPlatform();
        // Cleared after the drop, so that placing the model does not itself count as a change.
        model.vbo->clearTransformFlags();
        model.modified = false;
        return model;
    }

    VboVolume* selectedDisplay()
    {
        zoltVolume* model = selected >= 0 ? plate().getVolume(selected) : nullptr;
        return model ? &*model->vbo : nullptr;
    }

    zoltDataStorage& plate() override { return externalPlate ? *externalPlate : store; }
    EngineSettings& engineSettings() override { return settings; }
    ZOLTfffProcessor& processor() override { return proc; }
    ProgressSink* progressSink(const QString& title) override
    {
        // Recorded even when no sink is handed out, so the title can be checked in both cases.
        sinkTitle = title;
        return withSink ? &sink : nullptr;
    }
    int selectedVolumeIndex() const override { return selected; }
    void rotateSelected(double degree, double x, double y, double z) override
    {
        if (VboVolume* v = selectedDisplay())
            v->rotate_global(degree, x, y, z);
    }
    void dropSelectedOnPlatform() override
    {
        // Shifts by the negated lowest z: a lowest point at -3 moves the model up by 3, one at 2
        // moves it down by 2.
        if (VboVolume* v = selectedDisplay())
            v->translate(0, 0, -v->calc_min_real().z());
    }
    void repaintView() override { ++repaints; }
    // The selected model seen from the front, its points as dots.
    QImage thumbnailOfSelected() override
    {
        // Counted before the selection is looked up, so a call that returns a null image counts
        // too.
        ++thumbnails;
        QImage image(250, 250, QImage::Format_ARGB32);
        image.fill(Qt::white);
        VboVolume* v = selectedDisplay();
        if (!v)
            return QImage();
        QPainter painter(&image);
        painter.setPen(QPen(QColor(40, 90, 160), 3));
        const qglviewer::Frame& frame = v->getFrame();
        for (const QVector3D& p : v->getPtsAfterScale_fromParent()) {
            // The frame takes the point to world coordinates; subtracting its position centres the
            // picture on the model wherever it stands.
            const qglviewer::Vec w = frame.inverseCoordinatesOf(qglviewer::Vec(p.x(), p.y(), p.z())) - frame.position();
            // Four pixels to the unit around the centre at 125, with z pointing up: an offset of x
            // 10 and z 5 lands at (165, 105). Offsets beyond about 31 units fall outside the
            // image.
            painter.drawPoint(QPointF(125 + 4 * w.x, 125 - 4 * w.z));
        }
        return image;
    }
    // As before slicing: the display transform into the micrometre mesh,
    // lowered by its true lowest point onto the plate.
    void transferToMesh(int index) override
    {
        ++transfers;
        zoltVolume* model = plate().getVolume(index);
        if (!model)
            return;
        // Point j is written to vertex j below, so both lists must have the same order and there
        // must be at least as many vertices as points.
        const std::vector<QVector3D> pts = model->vbo->getPtsAfterScale_fromParent();
        const qglviewer::Frame& frame = model->vbo->getFrame();
        int32_t lowest = 0;
        for (size_t j = 0; j < pts.size(); ++j) {
            const qglviewer::Vec w = frame.inverseCoordinatesOf(qglviewer::Vec(pts[j].x(), pts[j].y(), pts[j].z()));
            Point3& p = model->vertices[j].point;
            // The cast cuts towards zero: 1.2348 mm becomes 1234.
            p = Point3(int32_t(w.x * 1000.0), int32_t(w.y * 1000.0), int32_t(w.z * 1000.0));
            // The first point sets the minimum. Starting from 0 instead would leave a floating
            // model in the air: heights 2000 and 5000 must become 0 and 3000.
            lowest = j == 0 ? p.z : std::min(lowest, p.z);
        }
        if (lowest != 0)
            for (VolumeVertex& v : model->vertices)
                v.point.z -= lowest;
        model->min();
        model->max();
    }
    void setAllMenuEnabled(bool enabled) { menusEnabled = enabled; }

    AnalysisHost& analysisHost() override { return *this; }
    AnalysisView& analysisView() override { return *this; }

    zoltVolumeAnalysis& volumeAnalysis() override { return analysis; }
    zoltPrintOptimum& printOptimum() override { return optimum; }
    QString settingMode() const override { return mode; }
    void DeleteAnalysisDialog() override { ++deleteRequests; }
    void ViewProfileSettingDlg() override { ++advancedDialogs; }
    void ViewProfileSettingEasymodeDlg() override { ++easyDialogs; }
};

} // namespace analysisfixtures
