/*
 * Loads the "list.ini" of each direct subfolder of a profile folder and pairs every line with the
 * name of the subfolder it came from. Loading adds to the list without emptying it, so a second
 * call over the same folder stores each pair again.
 */
#include "model/ModelMatchList.h"

#include "profiles/PathFinder.h"
#include "profiles/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cstdio>

ModelMatchList::ModelMatchList() = default;
ModelMatchList::~ModelMatchList() = default;

void ModelMatchList::setMatchList()
{
    setMatchList(PathFinder::PathInApplicationOwnDirectory(QStringLiteral("profile")));
}

void ModelMatchList::setMatchList(const QString& profileFolder)
{
    const QDir base(profileFolder);
    const QStringList folders =
        base.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : folders) {
        QFile file(base.absolutePath() + QLatin1Char('/') + name + QStringLiteral("/list.ini"));
        QString why;
        // One unreadable list costs only its own folder; the loop goes on.
        if (!profiles::openRegularFile(file, &why)) {
            std::printf("open failed...%s\n", why.toLocal8Bit().constData());
            std::fflush(stdout);
            continue;
        }
        // Text mode would drop every carriage return, also inside a line; the
        // stream itself ends a line at "\n" or "\r\n".
        QTextStream in(&file);
        // Blank lines are stored too.
        while (!in.atEnd())
            matchList.append(qMakePair(in.readLine(), name));
        file.close();
    }
}
