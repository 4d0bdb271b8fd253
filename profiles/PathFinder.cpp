/*
 * Decides where the application keeps its data and builds paths in that folder. On first use the
 * PathFinder singleton reads Config.xml beside the executable, lets DirectoryPathFactory pick a
 * strategy from the location text, and keeps the resulting folder for the helpers that build data
 * paths. The remaining functions create the folder and seed it with a versioned copy of the
 * settings file. When the folder may be missing, CreateApplicationLocationDirectory() has to run
 * before the copy, which does not call mkpath() itself.
 */
#include "profiles/PathFinder.h"

#include "profiles/RegularFile.h"
#include "profiles/SafeFileWriter.h"
#include "profiles/VersionInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QStandardPaths>
#include <cstdio>
#include <stdexcept>

namespace {
void printLine(const QString& prefix, const QString& path)
{
    std::printf("%s%s\n", prefix.toUtf8().constData(), path.toUtf8().constData());
    std::fflush(stdout);
}
} // namespace

// ---- ConfigParser

ConfigParser::ConfigParser(const QString& path)
{
    // A failed load is printed, not thrown, so construction goes on and the members keep their
    // initial values.
    if (!LoadFile(path))
        printLine(QStringLiteral("ConfigParser : load file fails = "), path);
}

bool ConfigParser::LoadFile(const QString& path)
{
    QFile file(path);
    QString why;
    if (!profiles::openRegularFile(file, &why)) {
        std::fprintf(stderr, "%s: %s\n", path.toLocal8Bit().constData(), why.toLocal8Bit().constData());
        std::printf("ConfigParser::LoadFile fails file read\n");
        std::fflush(stdout);
        return false;
    }
    QDomDocument document;
    if (!document.setContent(&file)) {
        std::printf("ConfigParser::LoadFile fails xml parsing\n");
        printLine(QStringLiteral("file name "), path);
        return false;
    }
    const QDomElement root = document.documentElement();
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling())
        ParseNode(node);
    return true;
}

// Called for each direct child of the root, and skips those not named Configuration. With several,
// the last one wins, and an element it lacks sets that text to empty.
void ConfigParser::ParseNode(const QDomNode& node)
{
    if (node.isNull() || node.nodeName() != QLatin1String("Configuration"))
        return;
    location = node.firstChildElement(QStringLiteral("Location")).text();
    version = node.firstChildElement(QStringLiteral("Version")).text();
}

// ---- Directory strategies

QString DirectoryPathForSecureLocation::FilePathInApplictionDataLocationDirectory(const QString& name) const
{
    return FilePathInApplictionDataLocationDirectory() + QLatin1Char('/') + name;
}

QString DirectoryPathForSecureLocation::FilePathInApplictionDataLocationDirectory() const
{
// Qt builds this path from the organisation and application names, so they must be set before
// PathFinder is first used.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
    return QStandardPaths::writableLocation(QStandardPaths::DataLocation);
QT_WARNING_POP
}

DirectoryPathForUnsecureLocation::DirectoryPathForUnsecureLocation(const QString& text)
    : location(text.isEmpty() ? Utilities::PathInApplicationOwnDirectory() : text)
{
}

QString DirectoryPathForUnsecureLocation::FilePathInApplictionDataLocationDirectory(const QString& name) const
{
    return location + QLatin1Char('/') + name;
}

QString DirectoryPathForUnsecureLocation::FilePathInApplictionDataLocationDirectory() const
{
    return location;
}

// The match is exact and case-sensitive. Empty or "secure" selects Qt's data folder, "unsecure"
// the executable's folder, and other text is itself the folder, so "Secure" would be a relative
// path.
DirectoryPathFactory::DirectoryPathFactory(const QString& location)
{
    if (location.isEmpty() || location == QLatin1String("secure"))
        pathDecider = std::make_unique<DirectoryPathForSecureLocation>();
    else if (location == QLatin1String("unsecure"))
        pathDecider = std::make_unique<DirectoryPathForUnsecureLocation>(QString());
    else
        pathDecider = std::make_unique<DirectoryPathForUnsecureLocation>(location);
}

// ---- Utilities

QString Utilities::PathInApplicationOwnDirectory()
{
    // Qt needs the QCoreApplication object for this, so the singleton must not be built before it
    // exists.
    return QCoreApplication::applicationDirPath();
}

// Tests by opening, so a file that exists but cannot be opened counts as missing.
bool Utilities::IsFileExist(const QString& path)
{
    QFile file(path);
    return profiles::openRegularFile(file);
}

bool Utilities::CopyTofile(const QString& from, const QString& to)
{
    QFile in(from);
    SafeFileWriter out(to);
    // The source is tried first; if it fails, the destination is never opened.
    if (!profiles::openRegularFile(in) || !out.open()) {
        std::printf("PathFinder::CopyTofile error in input or output stream\n");
        std::fflush(stdout);
        return false;
    }
    // Copy in blocks: the source's size never sizes an allocation.
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        // This exit looks the same as the end of the file, so commit() has to return false after a
        // failed write. A read error above returns without committing.
        if (!out.write(buffer, n))
            break;
    }
    if (out.commit())
        return true;
    std::fprintf(stderr, "PathFinder::CopyTofile cannot write %s: %s\n", to.toUtf8().constData(),
                 out.errorString().toUtf8().constData());
    return false;
}

// ---- PathFinder

PathFinder::PathFinder()
{
    // Helpers that go through GetInstace() must not be called in this constructor, as the static
    // instance is still being initialized.
    const QString path = PathInApplicationOwnDirectory(QStringLiteral("Config.xml"));
    const ConfigParser parser(path);
    const DirectoryPathFactory factory(parser.ApplicationDataLocation());
    // The factory owns the strategy and both end with this constructor, so only the folder text is
    // kept.
    applicationDataLocation = factory.GetDirectryPathDecider()->FilePathInApplictionDataLocationDirectory();
}

PathFinder& PathFinder::GetInstace()
{
    // Built once, at the first call, so a change to Config.xml takes effect at the next start.
    static PathFinder instance;
    return instance;
}

QString PathFinder::PathInApplicationOwnDirectory(const QString& name)
{
    return Utilities::PathInApplicationOwnDirectory() + QLatin1Char('/') + name;
}

QString PathFinder::FilePathInApplictionDataLocationDirectory(const QString& name)
{
    return GetInstace().applicationDataLocation + QLatin1Char('/') + name;
}

QString PathFinder::FilePathInApplictionDataLocationDirectory1(const QString& folder, const QString& name)
{
    const QString p = GetInstace().applicationDataLocation + QLatin1Char('/') + folder;
    // mkpath() also makes missing parents, so this works before
    // CreateApplicationLocationDirectory() has run.
    if (!QDir(p).exists() && !QDir().mkpath(p)) {
        std::printf("PathFinder::FilePathInApplictionDataLocationDirectory1() mkpath() fails\n");
        std::fflush(stdout);
        throw std::runtime_error(std::string("PathFinder::FilePathInApplictionDataLocationDirectory1() mkpath() fails = ")
                                 + p.toUtf8().constData());
    }
    return p + QLatin1Char('/') + name;
}

// The version follows the whole name, extension included: with version "1.2", "a.ini" becomes
// "a.ini1.2".
QString PathFinder::AppendVersion(const QString& name) const
{
    return name + VersionInfo().getVersion();
}

// Creates the folder as a side effect, and throws when that fails.
QString PathFinder::GetReceneSettingFileName(const QString& folder)
{
    return FilePathInApplictionDataLocationDirectory1(
        folder, GetInstace().AppendVersion(QStringLiteral("recent_profile_setting_value.ini")));
}

void PathFinder::CreateApplicationLocationDirectory()
{
    const QString location = GetInstace().applicationDataLocation;
    printLine(QStringLiteral("PathFinder::CreateApplicationLocationDirectory() location = "), location);
    // A plain file under this name does not count as a directory, so that case goes on to
    // mkpath(), fails there and throws.
    if (QDir(location).exists()) {
        std::printf("PathFinder::CreateApplicationLocationDirectory() directory already exist case\n");
        std::fflush(stdout);
        return;
    }
    if (!QDir().mkpath(location)) {
        std::printf("PathFinder::CreateApplicationLocationDirectory() mkpath() fails\n");
        std::fflush(stdout);
        throw std::runtime_error(std::string("PathFinder::CreateApplicationLocationDirectory() mkpath() fails = ")
                                 + location.toUtf8().constData());
    }
}

bool PathFinder::CopySettingFilesInApplicationDataLocation() const
{
    const QString destination
        = FilePathInApplictionDataLocationDirectory(AppendVersion(QStringLiteral("recent_profile_setting_value.ini")));
    printLine(QStringLiteral("PathFinder::CopySettingFilesInApplicationDataLocation() --> destination = "), destination);
    // An existing file counts as success and is left alone, so repeated calls keep the saved
    // settings.
    if (Utilities::IsFileExist(destination)) {
        std::printf("PathFinder::CopySettingFilesInApplicationDataLocation() file already exist\n");
        std::fflush(stdout);
        return true;
    }
    // The source name carries no version while the destination does, so a new version starts from
    // the file beside the executable, not from an earlier version's settings.
    const QString source = PathInApplicationOwnDirectory(QStringLiteral("recent_profile_setting_value.ini"));
    printLine(QStringLiteral("fileTocopy:"), source);
    if (!Utilities::CopyTofile(source, destination)) {
        std::printf("PathFinder::CopySettingFilesInApplicationDataLocation() copyToFile fails\n");
        std::fflush(stdout);
        return false;
    }
    return true;
}
