# The fixtures (snmpd agent, fake USB bus) are built with the tests.
if(TARGET printer_fixtures)
  app_bench(printers_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/PrintersBench.cpp LIBS printer_fixtures)
endif()
