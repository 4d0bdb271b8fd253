app_test(printers_discovery_search_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/DiscoverySearchTest.cpp
         LIBS discovery_test_support printer_fixtures Qt5::Test GUI)
