// The set-up script names every Debian package the build and the tests use:
// each file the build's configuration found, each program the tests start and
// the fuzz build's OpenMP belong to a package of the script's list or to one
// those depend on. A fresh machine that runs the script lacks none of them.
#include "common/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString sourceDir()
{
    return qEnvironmentVariable("TEST_SOURCE_DIR");
}

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

Outcome run(const QString& program, const QStringList& args, const QByteArray& input = QByteArray())
{
    QProcess p;
    p.start(program, args);
    Outcome r;
    if (!p.waitForStarted(120000))
        return r;
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// The PACKAGES=( ... ) list of the set-up script.
QStringList scriptPackages()
{
    const std::string text = testsupport::readFile(sourceDir() + "/scripts/install-deps.sh");
    const QString s = QString::fromStdString(text);
    const int start = s.indexOf("PACKAGES=(");
    const int end = s.indexOf(')', start);
    if (start < 0 || end < 0)
        return {};
    QStringList out;
    for (const QString& line : s.mid(start + 10, end - start - 10).split('\n')) {
        const QString code = line.section('#', 0, 0);
        out << code.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    }
    return out;
}

// Every package that installing `packages` brings, by Depends and Pre-Depends.
QSet<QString> closure(const QStringList& packages)
{
    const Outcome r = run("apt-cache", QStringList{"depends", "--recurse", "--no-recommends", "--no-suggests",
                                               "--no-conflicts", "--no-breaks", "--no-replaces", "--no-enhances"}
                                       + packages);
    QSet<QString> out;
    for (const QString& line : r.out.split('\n')) {
        if (line.isEmpty() || line.startsWith(' '))
            continue;
        QString name = line.trimmed();
        name.remove('<').remove('>');
        out << name.section(':', 0, 0);
    }
    return out;
}

// The names dpkg may know a file by: as given, along its chain of links, and
// resolved, each also without the merged /usr prefix.
QStringList namesOf(const QString& path)
{
    QStringList names{path};
    QFileInfo link(path);
    for (int hops = 0; link.isSymLink() && hops < 8; ++hops) {
        names << link.symLinkTarget();
        link = QFileInfo(link.symLinkTarget());
    }
    names << QFileInfo(path).canonicalFilePath();
    for (const QString& n : QStringList(names))
        for (const char* dir : {"/usr/lib/", "/usr/bin/", "/usr/sbin/"})
            if (n.startsWith(QLatin1String(dir)))
                names << n.mid(4);
    names.removeAll(QString());
    names.removeDuplicates();
    return names;
}

// The packages that own each of `paths` under any of its names, without
// their architecture; one query for all.
QHash<QString, QStringList> owners(const QStringList& paths)
{
    QStringList names;
    for (const QString& p : paths)
        names << namesOf(p);
    names.removeDuplicates();
    const Outcome r = run("dpkg-query", QStringList{"-S"} + names);
    QHash<QString, QStringList> byName;
    for (const QString& line : r.out.split('\n')) {
        const int colon = line.indexOf(": ");
        if (colon < 0)
            continue;
        QStringList packages;
        for (const QString& p : line.left(colon).split(", "))
            packages << p.trimmed().section(':', 0, 0);
        byName[line.mid(colon + 2).trimmed()] << packages;
    }
    QHash<QString, QStringList> out;
    for (const QString& p : paths)
        for (const QString& n : namesOf(p))
            out[p] << byName.value(n);
    return out;
}

// What the build's configuration found: the files it names, and the package
// configuration files in the folders it names.
QStringList configuredFiles()
{
    QFile cache(QStringLiteral(CMAKE_CACHE_FILE));
    if (!cache.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    const QRegularExpression entry("^([A-Za-z0-9_]+):(FILEPATH|PATH)=(/.+)$");
    for (const QString& line : QString::fromLocal8Bit(cache.readAll()).split('\n')) {
        const QRegularExpressionMatch m = entry.match(line.trimmed());
        if (!m.hasMatch())
            continue;
        const QString key = m.captured(1), value = m.captured(3);
        // The compiler launcher is the developer's own choice, not the build's.
        if (key.endsWith("_LAUNCHER") || key == "CMAKE_INSTALL_PREFIX")
            continue;
        const QFileInfo info(value);
        if (info.isFile()) {
            out << value;
        } else if (info.isDir() && key.endsWith("_DIR") && value.contains("/cmake/")) {
            for (const QString& f : QDir(value).entryList({"*Config.cmake", "*-config.cmake"}, QDir::Files))
                out << QDir(value).filePath(f);
        }
    }
    return out;
}

TEST(InstallList, EveryFoundFileAndStartedProgramComesFromTheList)
{
    ASSERT_FALSE(sourceDir().isEmpty());
    ASSERT_FALSE(QStandardPaths::findExecutable("dpkg-query").isEmpty()) << "the build machine is Debian";
    const QStringList listed = scriptPackages();
    ASSERT_GT(listed.size(), 20);
    const QSet<QString> installed = closure(listed);
    ASSERT_GT(installed.size(), listed.size());

    QStringList files = configuredFiles();
    ASSERT_GT(files.size(), 30) << "no configuration cache at " CMAKE_CACHE_FILE;

    // Programs the test command and the tests start.
    for (const char* program : {"cmake", "ninja", "clang", "clang++", "xvfb-run", "Xvfb", "xauth", "snmpd", "lupdate",
                                "lrelease", "locale-gen"}) {
        const QString path = QStandardPaths::findExecutable(program, {"/usr/local/bin", "/usr/bin", "/usr/sbin", "/bin", "/sbin"});
        EXPECT_FALSE(path.isEmpty()) << program << " is not installed";
        if (!path.isEmpty())
            files << path;
    }
    // The fuzz build compiles with clang and OpenMP: clang's own omp.h.
    const Outcome resource = run("clang", {"-print-resource-dir"});
    ASSERT_EQ(resource.exitCode, 0);
    const QString ompHeader = resource.out.trimmed() + "/include/omp.h";
    EXPECT_TRUE(QFileInfo(ompHeader).isFile()) << "clang finds no OpenMP header " << ompHeader.toStdString();
    files << ompHeader;
    // The fonts the windows ask for.
    for (const char* font : {"Arial", "Noto Sans CJK KR", "Noto Sans CJK SC"}) {
        const Outcome r = run("fc-match", {"-f", "%{file}", font});
        if (r.exitCode == 0 && !r.out.isEmpty())
            files << r.out.trimmed();
    }

    QStringList missing;
    const QHash<QString, QStringList> owned = owners(files);
    for (const QString& f : files) {
        const QStringList by = owned.value(f);
        bool covered = false;
        for (const QString& p : by)
            covered = covered || installed.contains(p);
        if (!covered)
            missing << f + " (" + (by.isEmpty() ? QStringLiteral("no package") : by.join(", ")) + ")";
    }
    EXPECT_EQ(missing.join("\n").toStdString(), "") << "not brought by scripts/install-deps.sh";
}

// clang links an OpenMP program, as the fuzz build needs.
TEST(InstallList, ClangBuildsWithOpenMP)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath("omp");
    const Outcome r = run("clang++", {"-fopenmp", "-x", "c++", "-", "-o", program},
                      "#include <omp.h>\nint main() { int n = 0;\n#pragma omp parallel reduction(+ : n)\n n += 1;\n"
                      "return n == omp_get_max_threads() ? 0 : 1; }\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(run(program, {}).exitCode, 0);
}

} // namespace
