#pragma once
// Waits that fail the GoogleTest test when they time out (QTRY_* only log to
// QtTest's own log, which nobody reads here).
#include <QTest>
#include <gtest/gtest.h>

#define WAIT_TRUE(expr) EXPECT_TRUE(QTest::qWaitFor([&] { return bool(expr); }, 5000)) << "waited for " #expr
#define WAIT_EQ(a, b)                                                                                        \
    do {                                                                                                     \
        QTest::qWaitFor([&] { return (a) == (b); }, 5000);                                                   \
        EXPECT_EQ(a, b);                                                                                     \
    } while (0)
#define ASSERT_WAIT_TRUE(expr) ASSERT_TRUE(QTest::qWaitFor([&] { return bool(expr); }, 5000)) << "waited for " #expr
