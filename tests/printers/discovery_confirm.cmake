app_test(printers_print_confirm_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/PrintConfirmTest.cpp LIBS discovery_test_support Qt5::Test GUI)
