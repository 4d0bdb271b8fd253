#pragma once
// Which printer-model folder serves the model string a printer reports.
#include <QPair>
#include <QString>
#include <QVector>

class ModelMatchList {
public:
    ModelMatchList();
    ~ModelMatchList();

    // Appends the lines of every "list.ini" under the shipped "profile" folder.
    void setMatchList();
    // The same over a given profile folder.
    void setMatchList(const QString& profileFolder);

    // (model string as read, folder name), folders in case-insensitive name
    // order, lines in file order; duplicates stay so the first folder wins.
    QVector<QPair<QString, QString>> matchList;
};
