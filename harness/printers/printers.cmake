# Shared by the printer tests, the discovery and print job tests and the
# printer benchmarks: a real snmpd per printer address and a fake USB bus.
add_library(printer_fixtures STATIC
  ${CMAKE_CURRENT_LIST_DIR}/AnswerGate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnswerGate.h
  ${CMAKE_CURRENT_LIST_DIR}/SnmpAgentFixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SnmpAgentFixture.h
  ${CMAKE_CURRENT_LIST_DIR}/FakeUsb.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FakeUsb.h
  ${CMAKE_CURRENT_LIST_DIR}/TurnedClock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TurnedClock.h)
target_include_directories(printer_fixtures PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(printer_fixtures PUBLIC printers Qt5::Core Qt5::Network)

# The print job and the file transfer service.
add_library(printjob_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/PrintJobSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrintJobSupport.h)
target_link_libraries(printjob_support PUBLIC printer_fixtures)
