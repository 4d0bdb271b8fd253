# Programs that start agents or listeners take their loopback addresses from
# harness/common/TestNet.h: a block of their own per process.
app_test(printers_rules_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/PrinterRulesTest.cpp
         LIBS printer_fixtures)
app_test(printers_snmp_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/SnmpQueryTest.cpp
         LIBS printer_fixtures)
app_test(printers_usb_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/UsbTransportTest.cpp
         LIBS printer_fixtures)
app_test(printers_pjl_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/PjlTest.cpp
         LIBS printer_fixtures)
# Owns "Logger.log" of its run: one program for that alone.
app_test(printers_logger_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/LoggerTest.cpp
         LIBS printjob_support)
app_test(printers_info_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/PrinterInfoTest.cpp
         LIBS printer_fixtures)
