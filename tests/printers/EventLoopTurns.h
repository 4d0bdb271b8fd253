#pragma once
// Whether a window's event loop keeps turning while a printer holds its answer.
#include "AnswerGate.h"

#include <QObject>
#include <QTimer>

namespace printerfixtures {

// Ticks of a timer of the calling (GUI) thread: true once `count` have come,
// so the event loop turned at least that often meanwhile.
inline bool eventLoopTurns(int count)
{
    int ticks = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start();
    return waitUntil([&] { return ticks >= count; });
}

} // namespace printerfixtures
