#pragma once
// Waits that fail the GoogleTest test when they time out (QTRY_* only log to
// QtTest's own log, which nobody reads here). They end as soon as the
// condition holds; the deadline only ends a wait for what never comes, so it
// is long enough for a machine whose every core is busy.
#include <QTest>
#include <gtest/gtest.h>

const int guiWaitMs = 60000;

#define WAIT_TRUE(expr) EXPECT_TRUE(QTest::qWaitFor([&] { return bool(expr); }, guiWaitMs)) << "waited for " #expr
#define WAIT_EQ(a, b)                                                                                        \
    do {                                                                                                     \
        static_cast<void>(QTest::qWaitFor([&] { return (a) == (b); }, guiWaitMs));                            \
        EXPECT_EQ(a, b);                                                                                     \
    } while (0)
#define ASSERT_WAIT_TRUE(expr) ASSERT_TRUE(QTest::qWaitFor([&] { return bool(expr); }, guiWaitMs)) << "waited for " #expr
