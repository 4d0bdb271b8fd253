#include "model/amf/AmfCommon.h"

#include <QCoreApplication>

namespace amf {

std::string said(const char* text, std::initializer_list<QString> args)
{
    // In one pass, so a file name holding "%2" stays as it is.
    const QString words = QCoreApplication::translate("AmfReader", text);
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

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace amf
