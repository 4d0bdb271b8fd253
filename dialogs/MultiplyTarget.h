#pragma once
// The window the copy dialog works for: it makes the copies and places them.
// The dialog finds it as its parent through qobject_cast; any other parent
// gets no copies.
#include <QObject>

class MultiplyTarget {
public:
    virtual ~MultiplyTarget() = default;
    // `count` copies of the selected model; 0 or less, or no selection, changes nothing.
    virtual void MultiplySelectedObject(int count) = 0;
};

#define MultiplyTarget_iid "plova.vorezov.MultiplyTarget"
Q_DECLARE_INTERFACE(MultiplyTarget, MultiplyTarget_iid)
