# The default printer's query at start, on the side of a real window.
app_test(printers_start_query_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartPrinterQueryTest.cpp
         LIBS discovery_test_support printer_fixtures mainwindow Qt5::Test GUI)
add_dependencies(printers_start_query_test shipped_data translations)
