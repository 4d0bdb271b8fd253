# Every page the program opens in the system browser, in the real window and
# dialog under Xvfb, where no browser can be started.
app_test(mainwindow_no_browser_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/NoBrowserTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LocalWebServer.h
         LIBS mainwindow discovery_test_support printer_fixtures Qt5::Test
         GUI)
add_dependencies(mainwindow_no_browser_test shipped_data translations)
