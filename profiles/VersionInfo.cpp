/*
 * Keeps the version as one fixed literal and returns it by value.
 */
#include "profiles/VersionInfo.h"

VersionInfo::VersionInfo()
    : version(QStringLiteral("1.1.3"))
{
}

QString VersionInfo::getVersion() const
{
    return version;
}
