# The fixtures (snmpd agent, fake USB bus) are built in harness/.
app_bench(printers_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/PrintersBench.cpp LIBS printer_fixtures)
