# Discovery tests search only their own loopback block (harness/common/TestNet.h).
add_library(discovery_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/DiscoveryTestSupport.cpp
                                          ${CMAKE_CURRENT_LIST_DIR}/DiscoveryTestSupport.h)
target_include_directories(discovery_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})
target_link_libraries(discovery_test_support PUBLIC printers app_resources Qt5::Widgets Qt5::Network)
