#pragma once
// Finds a part of a window by its object name, as a user finds it on screen
// (uic names each form member after itself). Parts inside another window,
// such as an open dialog, are not the window's own. A missing or ambiguous
// name ends the program with that name: a caller never goes on with null.
#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>
#include <QtGlobal>

namespace formpart {

// True when `object` sits in `owner`'s own window, not in a window of its own
// below it; menus are popups of the window that holds them.
inline bool inOwnWindow(const QObject* object, const QObject* owner)
{
    for (const QObject* o = object->parent(); o && o != owner; o = o->parent()) {
        const auto* widget = qobject_cast<const QWidget*>(o);
        if (widget && widget->isWindow() && widget->windowType() != Qt::Popup)
            return false;
    }
    return true;
}

} // namespace formpart

template <class T>
T* part(const QObject& owner, const char* name)
{
    QList<T*> found;
    for (T* child : owner.findChildren<T*>(QString::fromLatin1(name)))
        if (formpart::inOwnWindow(child, &owner))
            found.append(child);
    if (found.size() != 1)
        qFatal("%s has %d parts of type %s named \"%s\"; expected one", owner.metaObject()->className(),
               int(found.size()), T::staticMetaObject.className(), name);
    return found.front();
}
