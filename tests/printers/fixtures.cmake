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
target_include_directories(printer_fixtures PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})
target_link_libraries(printer_fixtures PUBLIC printers Qt5::Core Qt5::Network)
# The fakes' holds and the turned clock of the fake USB bus.
app_test(printers_fake_hold_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/FakeHoldTest.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/CraftedSnmpAgent.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/CraftedSnmpAgent.h
         LIBS printer_fixtures)
