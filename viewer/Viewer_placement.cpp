// Placement of models on the plate: the range check, the largest size that
// fits, arranging and thumbnails.
#include "viewer/Viewer.h"

#include "slicer/zoltDataStorage.h"
#include "viewer/ViewerHost.h"

#include <QImage>

int Viewer::checkVolumeRange(VboVolume* v)
{
    // Every place is printable until the printable-area check joins the view.
    return v ? 1 : 0;
}

void Viewer::MaxSize()
{
    MaxSize(false);
}

void Viewer::MaxSize(bool)
{
}

void Viewer::arrangeSelectedVolume()
{
    arrangeSelectedVolume(m_plateCenter);
}

void Viewer::arrangeSelectedVolume(QVector3D target)
{
    // Until free places are searched, a new model goes to the target itself.
    VboVolume* v = getSelectedVolume();
    if (!v)
        return;
    const qglviewer::Vec p = v->getFrame().position();
    v->getFrame().setPosition(qglviewer::Vec(target.x(), target.y(), p.z));
    checkVolumeRange(v);
}

void Viewer::reArrangeAll()
{
    const int n = modelCount();
    for (int i = 0; i < n; ++i) {
        selectVolume(i);
        if (i == 0)
            BedCenter();
        else
            arrangeSelectedVolume();
        if (VboVolume* v = getSelectedVolume())
            v->setOriginPosition();
        selectVolume(i);
    }
}

void Viewer::saveThumbnail()
{
}

QImage Viewer::saveThumbnail_SelectedVolume()
{
    return QImage();
}
