#pragma once
#include <QString>

// The program's version text, in the window, the G-code header and the
// recent-profile file name.
class VersionInfo {
public:
    VersionInfo();
    QString getVersion() const;

private:
    QString version;
};
