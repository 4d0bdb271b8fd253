# Starting a print from the window, on a loopback block from harness/common/TestNet.h.
app_test(mainwindow_print_start_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/PrintStartTest.cpp
                 ${PROJECT_SOURCE_DIR}/tests/printers/CraftedSnmpAgent.cpp
         LIBS mainwindow printjob_support Qt5::Test
         GUI)
add_dependencies(mainwindow_print_start_test shipped_data)
