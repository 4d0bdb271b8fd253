# The fakes' holds and the turned clock of the fake USB bus.
app_test(printers_fake_hold_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/FakeHoldTest.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/CraftedSnmpAgent.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/CraftedSnmpAgent.h
         LIBS printer_fixtures)
