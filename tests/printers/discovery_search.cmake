# Discovery tests own 127.0.9.x.
add_library(discovery_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/DiscoveryTestSupport.cpp
                                          ${CMAKE_CURRENT_LIST_DIR}/DiscoveryTestSupport.h)
target_include_directories(discovery_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})
target_link_libraries(discovery_test_support PUBLIC printers Qt5::Widgets Qt5::Network)

app_test(printers_discovery_search_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/DiscoverySearchTest.cpp
         LIBS discovery_test_support printer_fixtures Qt5::Test GUI)
