#pragma once
// The application's two folders: the program's own (shipped data) and the data
// folder (the user's files), chosen once per run from "Config.xml".
#include <QString>
#include <memory>

class QDomNode;

// Reads "Config.xml": the texts of the Location and Version elements of the
// document element's "Configuration" children.
class ConfigParser {
public:
    explicit ConfigParser(const QString& path);
    bool LoadFile(const QString& path);
    void ParseNode(const QDomNode& node);
    const QString& ApplicationDataLocation() const { return location; }
    const QString& Version() const { return version; }

private:
    QString location;
    QString version;
};

class DirectoryPath {
public:
    virtual QString FilePathInApplictionDataLocationDirectory(const QString& name) const = 0;
    virtual QString FilePathInApplictionDataLocationDirectory() const = 0;
    virtual ~DirectoryPath() = default;
};

// The per-user data location Qt gives the program.
class DirectoryPathForSecureLocation : public DirectoryPath {
public:
    QString FilePathInApplictionDataLocationDirectory(const QString& name) const override;
    QString FilePathInApplictionDataLocationDirectory() const override;
};

// A folder named in "Config.xml", or the program's own folder for an empty text.
class DirectoryPathForUnsecureLocation : public DirectoryPath {
public:
    explicit DirectoryPathForUnsecureLocation(const QString& location);
    QString FilePathInApplictionDataLocationDirectory(const QString& name) const override;
    QString FilePathInApplictionDataLocationDirectory() const override;

private:
    QString location;
};

class DirectoryPathFactory {
public:
    explicit DirectoryPathFactory(const QString& location);
    DirectoryPath* GetDirectryPathDecider() const { return pathDecider.get(); }
    // Hands the strategy to the caller; the factory holds none afterwards.
    DirectoryPath* ReleaseDirectryPathDecider() { return pathDecider.release(); }

private:
    std::unique_ptr<DirectoryPath> pathDecider;
};

namespace Utilities {
QString PathInApplicationOwnDirectory();
bool IsFileExist(const QString& path);
// Byte-for-byte copy; the destination is replaced only when the whole source was copied.
bool CopyTofile(const QString& from, const QString& to);
} // namespace Utilities

class PathFinder {
public:
    static PathFinder& GetInstace();

    const QString& ApplicationDataLocation() const { return applicationDataLocation; }
    static QString PathInApplicationOwnDirectory(const QString& name);
    static QString FilePathInApplictionDataLocationDirectory(const QString& name);
    // Creates the sub-folder when missing; throws std::runtime_error when it cannot.
    static QString FilePathInApplictionDataLocationDirectory1(const QString& folder, const QString& name);
    QString AppendVersion(const QString& name) const;
    // The recent slicing profile of one printer model; may throw like the above.
    static QString GetReceneSettingFileName(const QString& folder);
    // Throws std::runtime_error when the data folder cannot be created.
    static void CreateApplicationLocationDirectory();
    bool CopySettingFilesInApplicationDataLocation() const;

    PathFinder(const PathFinder&) = delete;
    PathFinder& operator=(const PathFinder&) = delete;

private:
    PathFinder();
    QString applicationDataLocation;
};
