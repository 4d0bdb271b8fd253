#pragma once
// Pictures of windows for a developer to look at: $PLOVA_SHOTS/<name>.png when
// the variable is set, else <temp>/shots/<group>/<name>.png. GUI tests only.
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace testsupport {

inline QString shotFolder(const QString& group)
{
    return qEnvironmentVariableIsSet("PLOVA_SHOTS") ? qEnvironmentVariable("PLOVA_SHOTS")
                                                    : QDir::tempPath() + "/shots/" + group;
}

// False when the picture was not written.
inline bool saveShot(const QPixmap& shot, const QString& name, const QString& group)
{
    const QString folder = shotFolder(group);
    QDir().mkpath(folder);
    return shot.save(folder + "/" + name + ".png");
}

inline bool saveShot(const QImage& shot, const QString& name, const QString& group)
{
    const QString folder = shotFolder(group);
    QDir().mkpath(folder);
    return shot.save(folder + "/" + name + ".png");
}

inline bool saveShot(QWidget* widget, const QString& name, const QString& group)
{
    return saveShot(widget->grab(), name, group);
}

} // namespace testsupport
