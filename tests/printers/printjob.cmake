# The print job and the file transfer service, on loopback blocks from
# harness/common/TestNet.h.
app_test(printers_printjob_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/PrintJobTest.cpp
         LIBS printjob_support Qt5::Test
         GUI)
add_dependencies(printers_printjob_test translations)
app_test(printers_transfer_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/TransferFileTest.cpp
         LIBS printjob_support Qt5::Test
         GUI)
app_test(printers_print_periphery_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/PrintPeripheryTest.cpp
         LIBS printer_fixtures Qt5::Test
         GUI)
