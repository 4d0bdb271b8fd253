#pragma once
// An environment in which no web browser can be found: nothing on the PATH
// opens a page and none is named, so QDesktopServices::openUrl returns false.
// Restores the environment when it ends.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>
#include <map>

class NoBrowser {
public:
    NoBrowser()
    {
        for (const QByteArray name : {"PATH", "BROWSER", "DEFAULT_BROWSER", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                                      "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"}) {
            if (qEnvironmentVariableIsSet(name.constData()))
                saved[name] = qgetenv(name.constData());
            qunsetenv(name.constData());
        }
        qputenv("PATH", QFile::encodeName(nothing.path()));
    }
    ~NoBrowser()
    {
        qunsetenv("PATH");
        for (const auto& [name, value] : saved)
            qputenv(name.constData(), value);
    }
    NoBrowser(const NoBrowser&) = delete;
    NoBrowser& operator=(const NoBrowser&) = delete;

private:
    QTemporaryDir nothing;
    std::map<QByteArray, QByteArray> saved;
};
