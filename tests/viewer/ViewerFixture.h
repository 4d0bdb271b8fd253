#pragma once
// A fake main window for the 3D view: a plate, profiles, a processor, two
// sliders and a record of the window commands the view asked for; plus STL
// fixtures written on the spot and read back through the model reader.
#include "model/ModelIO.h"
#include "profiles/EngineSettings.h"
#include "profiles/PathFinder.h"
#include "slicer/ZOLTfffProcessor.h"
#include "slicer/zoltDataStorage.h"
#include "viewer/Viewer.h"
#include "viewer/ViewerHost.h"
#include "viewer/VboVolume.h"

#include "harness/viewer/PlateHost.h"
#include "common/BinaryStl.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QGLViewer/camera.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <list>
#include <memory>
#include <string>
#include <vector>

class FakeHost : public PlateHost, public ViewerCommands {
public:
    FakeHost()
    {
        layer.setRange(1, 5);
        edit.setRange(0, 8);
        proc.storage = &storage;
        setModel("KV520");
    }

    // Loads the shipped machine settings of a printer model (bed size and all).
    void setModel(const QString& code)
    {
        modelCode = code;
        const QString path = PathFinder::PathInApplicationOwnDirectory("profile/" + code + "/machine_setting_value.ini");
        settings.editMachineProfile().LoadMachineProfile(path.toUtf8().constData());
    }

    QAbstractSlider* layerSlider() override { return &layer; }
    QAbstractSlider* editSlider() override { return &edit; }
    bool isShownAnalysisDialog() const override { return analysisShown; }

    void DeleteSelectedVolume() override { calls.push_back("deleteSelectedVolume"); }
    void SplitSelectedObject() override { calls.push_back("splitSelectedObject"); }
    void MergingSelectedObjects() override { calls.push_back("mergingSelectedObjects"); }
    void ShowMultiplyDialog() override { calls.push_back("showMultiplyDialog"); }
    void DeleteVolume_All() override { calls.push_back("deleteVolumeAll"); }
    void ReloadVolume_All() override { calls.push_back("reloadVolumeAll"); }
    void DeleteAllSupports() override { calls.push_back("deleteAllSupports"); }
    void ResetAllSupports() override { calls.push_back("resetAllSupports"); }
    void ConvexHullRotateRun(VboVolume*) override { calls.push_back("convexHullRotateRun"); }

    QSlider layer{Qt::Vertical};
    QSlider edit{Qt::Vertical};
    bool analysisShown = false;
    std::vector<std::string> calls;
};

// Binary STL of axis-aligned boxes: min corner and size in millimetres each.
struct BoxSpec {
    double x, y, z, sx, sy, sz;
};

inline bool writeBoxesStl(const QString& path, const std::vector<BoxSpec>& boxes)
{
    std::vector<binarystl::Triangle> triangles;
    for (const BoxSpec& b : boxes) {
        const float x0 = float(b.x), y0 = float(b.y), z0 = float(b.z);
        const float x1 = float(b.x + b.sx), y1 = float(b.y + b.sy), z1 = float(b.z + b.sz);
        const binarystl::Corner c[8] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                                        {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
        // Outward, counter-clockwise; the top face first so a top view sees faces 0 and 1.
        const int tri[12][3] = {{4, 5, 6}, {4, 6, 7}, {0, 2, 1}, {0, 3, 2}, {0, 1, 5}, {0, 5, 4},
                                {2, 3, 7}, {2, 7, 6}, {1, 2, 6}, {1, 6, 5}, {3, 0, 4}, {3, 4, 7}};
        for (const auto& t : tri)
            triangles.push_back({c[t[0]], c[t[1]], c[t[2]]});
    }
    return binarystl::write(path, triangles);
}

// Reads boxes from a fresh STL file as one model at the plate's end and
// places it as a new model is: selected, parked, dropped onto the plate,
// then its centre put at (cx, cy).
inline VboVolume* loadBoxesModel(Viewer& viewer, std::list<zoltVolume>& plate, const QString& path,
                                 const std::vector<BoxSpec>& boxes, double cx, double cy)
{
    EXPECT_TRUE(writeBoxesStl(path, boxes));
    std::vector<zoltVolume> read;
    ModelIO io;
    EXPECT_TRUE(io.loadModel(path.toUtf8().constData(), read));
    EXPECT_EQ(read.size(), 1u);
    plate.push_back(std::move(read.at(0)));
    plate.back().init();
    viewer.selectVolume(int(plate.size()) - 1);
    VboVolume* v = viewer.getSelectedVolume();
    v->getFrame().setPosition(qglviewer::Vec(-1000, -1000, 0));
    viewer.OnPlatform();
    const qglviewer::Vec p = v->getFrame().position();
    v->getFrame().setPosition(qglviewer::Vec(cx, cy, p.z));
    return v;
}

struct ViewerTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QGuiApplication::platformName() == "xcb") << "GUI tests need a display";
        viewer.reset(new Viewer);
        viewer->setHost(&host);
        viewer->setCommands(&host);
        viewer->setBedSize(host.settings.machineProfile().machine_width.value,
                           host.settings.machineProfile().machine_depth.value,
                           host.settings.machineProfile().machine_height.value);
        viewer->creatContextMenu();
        viewer->resize(640, 480);
        viewer->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer.get(), 60000));
        render();
        ASSERT_TRUE(viewer->context() && viewer->context()->isValid()) << "no OpenGL context";
    }

    void TearDown() override
    {
        // Close any menu a test left open, before the view goes.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        viewer.reset();
    }

    // Loads boxes from a fresh STL file as one model, placed as a new model is:
    // parked, dropped onto the plate, then its centre put at (cx, cy).
    int addModel(const std::vector<BoxSpec>& boxes, double cx, double cy)
    {
        const QString path = dir.filePath(QString("m%1.stl").arg(fileNo++));
        VboVolume* v = loadBoxesModel(*viewer, host.storage.volumes, path, boxes, cx, cy);
        viewer->checkVolumeRange(v); // as arranging ends
        v->setOriginPosition();
        v->clearTransformFlags();
        return int(host.storage.volumes.size()) - 1;
    }

    int addCube(double size, double cx, double cy)
    {
        return addModel({{0, 0, 0, size, size, size}}, cx, cy);
    }

    void render()
    {
        lastFrame = viewer->grabFramebuffer();
    }

    // Window position (logical pixels) of a world point under the current camera.
    QPoint project(double x, double y, double z) const
    {
        const qglviewer::Vec s = viewer->camera()->projectedCoordinatesOf(qglviewer::Vec(x, y, z));
        return QPoint(int(std::lround(s.x)), int(std::lround(s.y)));
    }

    void mouse(QEvent::Type type, const QPoint& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent e(type, QPointF(pos), QPointF(viewer->mapToGlobal(pos)), button, buttons, mods);
        QApplication::sendEvent(viewer.get(), &e);
    }
    void moveTo(const QPoint& pos, Qt::MouseButtons buttons = Qt::NoButton)
    {
        mouse(QEvent::MouseMove, pos, Qt::NoButton, buttons);
    }
    void click(const QPoint& pos, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, pos, button, button, mods);
        mouse(QEvent::MouseButtonRelease, pos, button, Qt::NoButton, mods);
    }
    // Hover then click, as a user does: the move picks, the press acts on it.
    void hoverClick(const QPoint& pos, Qt::MouseButton button = Qt::LeftButton,
                    Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        moveTo(pos);
        click(pos, button, mods);
    }

    // Camera straight above the plate centre, the whole plate in view.
    void topView()
    {
        host.storage.updateDataChange();
        viewer->camera()->setUpVector(qglviewer::Vec(0, 1, 0), true);
        viewer->camera()->setViewDirection(qglviewer::Vec(0, 0, -1));
        const QVector3D c = viewer->plateCenter();
        const double fov = viewer->camera()->fieldOfView();
        const double half = std::max(viewer->bedSize().x(), viewer->bedSize().y()) * 0.5 + 5.0;
        viewer->camera()->setPosition(qglviewer::Vec(c.x(), c.y(), half / std::tan(fov * 0.5)));
        viewer->camera()->setPivotPoint(qglviewer::Vec(c.x(), c.y(), 0));
        render();
    }

    // Camera in front of the plate, looking along +y at the whole build volume.
    void frontView()
    {
        const QVector3D c = viewer->plateCenter();
        viewer->camera()->setPosition(qglviewer::Vec(c.x(), -260, c.z()));
        viewer->camera()->setUpVector(qglviewer::Vec(0, 0, 1), true);
        viewer->camera()->setViewDirection(qglviewer::Vec(0, 1, 0));
        render();
    }

    // What the window does before slicing: display transforms into the meshes, bounds refreshed.
    void writeDisplayToMeshes()
    {
        for (zoltVolume& m : host.storage.volumes) {
            const std::vector<QVector3D> pts = m.vbo->getPtsAfterScale_fromParent();
            for (size_t i = 0; i < pts.size(); ++i) {
                const qglviewer::Vec w =
                    m.vbo->getFrame().inverseCoordinatesOf(qglviewer::Vec(pts[i].x(), pts[i].y(), pts[i].z()));
                m.vertices[i].point = Point3(int32_t(w.x * 1000), int32_t(w.y * 1000), int32_t(w.z * 1000));
            }
        }
        host.storage.updateDataChange();
    }

    FakeHost host;
    std::unique_ptr<Viewer> viewer;
    QTemporaryDir dir;
    QImage lastFrame;
    int fileNo = 0;
};
