#pragma once
// A menu entry of the main window picked as a user picks it.
#include "harness/common/FormPart.h"
#include "mainwindow/morvaP.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

namespace windowtest {

// Picks `action` from the menu bar's `menu` with two clicks as the X server
// delivers them: one on the menu's title, one on the entry in its own window.
inline void chooseFromMenu(morvaP& w, const char* menuName, const char* actionName)
{
    auto* bar = part<QMenuBar>(w, "menuBar");
    auto* menu = part<QMenu>(w, menuName);
    QAction* action = part<QAction>(w, actionName);
    const QRect title = bar->actionGeometry(menu->menuAction());
    ASSERT_TRUE(title.isValid());
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, bar->mapTo(&w, title.center()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, 60000)) << menuName << " did not open";
    const QRect entry = menu->actionGeometry(action);
    ASSERT_TRUE(entry.isValid());
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, entry.center());
}

} // namespace windowtest
