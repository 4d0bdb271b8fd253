# Shared by the printer tests, the discovery and print job tests and the
# printer benchmarks: a real snmpd per printer address and a fake USB bus.
add_library(printer_fixtures STATIC
  ${CMAKE_CURRENT_LIST_DIR}/SnmpAgentFixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SnmpAgentFixture.h
  ${CMAKE_CURRENT_LIST_DIR}/FakeUsb.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FakeUsb.h)
target_include_directories(printer_fixtures PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})
target_link_libraries(printer_fixtures PUBLIC printers Qt5::Core Qt5::Network)
