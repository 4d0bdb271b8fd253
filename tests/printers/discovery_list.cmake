app_test(printers_my_printers_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/MyPrintersTest.cpp
         LIBS discovery_test_support Qt5::Test GUI)
