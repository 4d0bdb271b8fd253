# The discovery benchmark runs real snmpd agents from the printer fixtures (harness/printers).
app_bench(printers_discovery_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/DiscoveryBench.cpp LIBS printer_fixtures printers)
