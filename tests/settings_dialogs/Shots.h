#pragma once
// Grabs a shown dialog into $PLOVA_SHOTS/<name>.png (a temporary folder when
// unset) so a developer can look at it; the grab itself must not be empty.
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

inline void saveShot(QWidget* widget, const QString& name)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    QTest::qWait(50);
    const QPixmap shot = widget->grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size() / shot.devicePixelRatio(), widget->size());
    QTemporaryDir fallback;
    const QString dir = qEnvironmentVariableIsSet("PLOVA_SHOTS") ? qEnvironmentVariable("PLOVA_SHOTS") : fallback.path();
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + "/" + name + ".png"));
}
