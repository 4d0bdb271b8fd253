#pragma once
// A model file's refusal in the user's language: the program's own sentence,
// marked where it is written with QT_TRANSLATE_NOOP(context, text) so the
// translations find it. A library's own words go into an argument the
// sentence places after the library's name.
#include <QCoreApplication>
#include <QString>
#include <initializer_list>
#include <string>

namespace modelwords {

// Filled in one pass, so a file name holding "%2" stays as it is.
inline std::string said(const char* context, const char* text, std::initializer_list<QString> args = {})
{
    const QString words = QCoreApplication::translate(context, text);
    const QString* a = args.begin();
    switch (args.size()) {
    case 0:
        return words.toStdString();
    case 1:
        return words.arg(a[0]).toStdString();
    case 2:
        return words.arg(a[0], a[1]).toStdString();
    case 3:
        return words.arg(a[0], a[1], a[2]).toStdString();
    default:
        return words.arg(a[0], a[1], a[2], a[3]).toStdString();
    }
}

// The STL, OBJ and PLY readers and the frame they share speak in one
// context: their texts are marked QT_TRANSLATE_NOOP("ModelReader", ...).
inline std::string readerSaid(const char* text, std::initializer_list<QString> args = {})
{
    return said("ModelReader", text, args);
}

inline QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace modelwords
