#pragma once
// Grabs a shown dialog for a developer to look at (see common/Shots.h); the
// grab itself must not be empty.
#include "common/Shots.h"

#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

inline void saveShot(QWidget* widget, const QString& name)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget, 60000));
    QTest::qWait(50);
    const QPixmap shot = widget->grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size() / shot.devicePixelRatio(), widget->size());
    EXPECT_TRUE(testsupport::saveShot(shot, name, "settings"));
}
