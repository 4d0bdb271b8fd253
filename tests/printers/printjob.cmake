# The print job and the file transfer service, on loopback blocks from
# tests/common/TestNet.h.
add_library(printjob_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/PrintJobSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrintJobSupport.h)
target_link_libraries(printjob_support PUBLIC printer_fixtures)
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
