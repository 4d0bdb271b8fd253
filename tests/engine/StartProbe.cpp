// A program of the build for the start-up tests: prints its name, the
// environment the kernel started it with, the one it runs with, and the one a
// program it starts gets, started the way the window starts its helpers.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <cstdio>

extern char** environ;

namespace {

void print(const char* what, const QByteArray& entries)
{
    for (const QByteArray& entry : entries.split('\0'))
        if (!entry.isEmpty())
            std::printf("%s %s\n", what, entry.constData());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QFile name(QStringLiteral("/proc/self/comm")), started(QStringLiteral("/proc/self/environ"));
    if (!name.open(QIODevice::ReadOnly) || !started.open(QIODevice::ReadOnly))
        return 1;
    std::printf("name %s\n", name.readAll().trimmed().constData());
    print("started", started.readAll());
    QByteArray own;
    for (char** entry = environ; *entry; ++entry)
        own += QByteArray(*entry) + '\0';
    print("own", own);
    QProcess child;
    child.start(QStringLiteral("/usr/bin/env"), {QStringLiteral("-0")});
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        return 1;
    print("child", child.readAllStandardOutput());
    return 0;
}
