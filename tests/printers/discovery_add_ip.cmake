app_test(printers_add_ip_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/AddIPAddressTest.cpp
         LIBS discovery_test_support printer_fixtures Qt5::Test GUI)
