// Camera presets and fits of the view.
#include "viewer/Viewer.h"
#include "viewer/VboVolume.h"

#include "slicer/zoltDataStorage.h"
#include "viewer/ViewerHost.h"

#include <QGLViewer/camera.h>
#include <cmath>

namespace {
// Distance from the plate centre at which the isometric preset places the camera; with no host set
// it falls back to 418.
double presetDistance(const ViewerHost* host)
{
    return host && host->printerModelCode() == QLatin1String("KV630") ? 780.0 : 418.0;
}
} // namespace

void Viewer::IsometricCamera()
{
    const double d = presetDistance(m_host);
    const qglviewer::Vec target(m_plateCenter.x(), m_plateCenter.y(), m_plateCenter.z());
    // Looks toward +y and down: normalised this is about (0, 0.894, -0.447), so at distance 418
    // the eye sits about 374 in front of the target and 187 above it.
    qglviewer::Vec dir(0.0, 1.0, -0.5);
    dir.normalize();
    // The cross product with the x axis gives an up vector square to the view direction, about (0,
    // 0.447, 0.894), which keeps the horizon level.
    const qglviewer::Vec up = cross(qglviewer::Vec(1.0, 0.0, 0.0), dir);
    camera()->setPosition(target - d * dir);
    camera()->setViewDirection(dir);
    camera()->setUpVector(up, true);
    // With models on the plate the pivot stays where the last fit or the user left it.
    if (modelCount() == 0)
        camera()->setPivotPoint(qglviewer::Vec(target.x, target.y, 0.0));
    setSceneRadius(m_plateSceneRadius);
    update();
    // Follows the preset distance, 627 for 418 and 1170 for 780.
    m_maxCameraDistance = float(1.5 * d);
}

void Viewer::ResetCamera()
{
    const bool large = m_host && m_host->printerModelCode() == QLatin1String("KV630");
    camera()->setZClippingCoefficient(large ? 6.0 : 4.0);
    IsometricCamera();
}

// In the normal view this frames the selected model and does nothing without one; the layer and
// edit views frame the bounds of the whole plate instead.
static void directionView(Viewer* viewer, const qglviewer::Vec& dir, const qglviewer::Vec& up)
{
    ViewerHost* host = viewer->host();
    if (!host)
        return;
    if (host->isNormalViewerMode()) {
        if (VboVolume* v = viewer->getSelectedVolume())
            viewer->fitCameraToVolume(v, dir, up);
    } else if (host->isLayerViewerMode() || host->isEditViewerMode()) {
        viewer->fitCameraToModel(dir, up);
    }
}

void Viewer::TopView()
{
    directionView(this, qglviewer::Vec(0, 0, -1), qglviewer::Vec(0, 1, 0));
}

void Viewer::RightView()
{
    directionView(this, qglviewer::Vec(-1, 0, 0), qglviewer::Vec(0, 0, 1));
}

void Viewer::LeftView()
{
    directionView(this, qglviewer::Vec(1, 0, 0), qglviewer::Vec(0, 0, 1));
}

void Viewer::FrontView()
{
    directionView(this, qglviewer::Vec(0, 1, 0), qglviewer::Vec(0, 0, 1));
}

void Viewer::fitCameraToVolume(const VboVolume* volume, const qglviewer::Vec& viewDirection,
                               const qglviewer::Vec& upVector)
{
    if (!volume)
        return;
    const qglviewer::Vec c = volume->getFrame().position();
    const double r = volume->calc_max_radius();
    // A sphere of radius r just touches the view cone at r / sin(half the angle), and 1.2 adds a
    // margin: r = 50 at 45 degrees gives about 157.
    const float distance = float(r / std::sin(camera()->fieldOfView() * 0.5) * 1.2);
    // Needs a view direction of unit length, or the distance would be scaled by it.
    const qglviewer::Vec position = c - viewDirection * double(distance);
    setSceneRadius(m_modelSceneRadius);
    camera()->setPosition(position);
    // The up vector goes first because setViewDirection derives the camera's right axis from it.
    camera()->setUpVector(upVector, true);
    camera()->setViewDirection(viewDirection);
    setSceneCenter(c);
    camera()->setPivotPoint(c);
    update();
}

void Viewer::fitCameraToModel(const qglviewer::Vec& viewDirection, const qglviewer::Vec& upVector)
{
    if (m_host && modelCount() > 0) {
        zoltDataStorage& plate = m_host->plate();
        const qglviewer::Vec lo(plate.modelMin.x / 1000.0, plate.modelMin.y / 1000.0, plate.modelMin.z / 1000.0);
        const qglviewer::Vec hi(plate.modelMax.x / 1000.0, plate.modelMax.y / 1000.0, plate.modelMax.z / 1000.0);
        const qglviewer::Vec centre = (lo + hi) * 0.5;
        // Half the box's diagonal is the radius of its enclosing sphere, so the box fits from
        // whichever side it is seen.
        const qglviewer::Vec half = (hi - lo) * 0.5;
        const float distance = float(half.norm() / std::sin(camera()->fieldOfView() * 0.5) * 1.2);
        const qglviewer::Vec position = centre - viewDirection * double(distance);
        setSceneRadius(m_modelSceneRadius);
        camera()->setPosition(position);
        camera()->setUpVector(upVector, true);
        camera()->setViewDirection(viewDirection);
        setSceneCenter(centre);
        camera()->setPivotPoint(centre);
        update();
        return;
    }
    // Without a host or models the bed itself is framed.
    camera()->setUpVector(upVector, true);
    camera()->setViewDirection(viewDirection);
    setSceneCenter(qglviewer::Vec(m_plateCenter.x(), m_plateCenter.y(), m_plateCenter.z()));
    // Comes after setSceneCenter, which also moves the pivot to the scene centre; here it belongs
    // at bed level.
    camera()->setPivotPoint(qglviewer::Vec(m_plateCenter.x(), m_plateCenter.y(), 0.0));
    setSceneRadius(m_plateSceneRadius);
    // Fits the sphere given by the scene centre and radius, so both must be set before it.
    camera()->showEntireScene();
    update();
    m_maxCameraDistance = float(1.5 * pivotDistance());
}
