# The add-by-address dialog while the printer holds its answers.
app_test(printers_add_ip_wait_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/AddIPAddressWaitTest.cpp
         LIBS discovery_test_support printer_fixtures Qt5::Test GUI)
