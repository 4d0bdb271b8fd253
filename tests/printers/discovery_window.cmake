app_test(printers_window_printers_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowPrintersTest.cpp
         LIBS discovery_test_support printer_fixtures printjob_support mainwindow Qt5::Test GUI)
add_dependencies(printers_window_printers_test shipped_data)
