#pragma once
// The plate's thumbnail drawn on the CPU from the models' display copies, so
// it can be drawn on a thread of its own while the window's thread stays
// free: the same camera, light and colour as the view's off-screen picture.
#include <QColor>
#include <QImage>
#include <QMatrix4x4>
#include <QString>
#include <QVector3D>
#include <atomic>
#include <vector>

class VboVolume;

// Where every thumbnail looks from: at the box of its models from the front
// and above, far enough away that the box fills a like share of the picture
// whatever its size.
struct ThumbnailCamera {
    static constexpr double kFieldOfViewDegrees = 45.0;
    static constexpr double kNear = 0.1;

    QVector3D eye;
    QVector3D centre;
    QVector3D up;
    double distance = 0.0;

    // The box around all of `models` (world millimetres; none for an empty list).
    static ThumbnailCamera framing(const std::vector<const VboVolume*>& models);
    double farPlane() const;
};

class PlatePicture {
public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 360;

    // Taken on the window's thread in a moment: which models, where they
    // stand and the colour they are drawn in.
    PlatePicture(const std::vector<const VboVolume*>& models, const QColor& colour, int width = kWidth,
                 int height = kHeight);

    // Drawn on any thread while the models' meshes and placement stay as
    // they were taken. Null when nothing was drawn or `stop` was set meanwhile.
    QImage draw(const std::atomic<bool>* stop = nullptr) const;

    // Drawn and written as a PNG to `path`. A picture of an earlier job must
    // never reach this job's header: what stood there is removed first, and
    // nothing is left there when the picture was stopped or not written.
    bool save(const QString& path, const std::atomic<bool>* stop = nullptr) const;

private:
    struct Model {
        const VboVolume* display;
        QMatrix4x4 world; // the frame's placement
    };
    std::vector<Model> m_models;
    std::vector<const VboVolume*> m_displays;
    QColor m_colour;
    int m_width;
    int m_height;
};
