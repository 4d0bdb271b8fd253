#pragma once
// Answers the message dialog from a timer once it is up as the modal window.
#include "dialogs/commonDialog.h"

#include <QApplication>
#include <QTimer>
#include <functional>

// Runs `f` on the modal dialog as soon as it is up.
inline void whenModal(std::function<void(commonDialog*)> f)
{
    QTimer::singleShot(0, [f] {
        auto* d = qobject_cast<commonDialog*>(QApplication::activeModalWidget());
        if (!d) {
            QTimer::singleShot(10, [f] { whenModal(f); });
            return;
        }
        f(d);
    });
}
