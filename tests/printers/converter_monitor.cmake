# The converter window's monitors with a stand-in converter writing markup and 10 MB.
app_test(printers_converter_monitor_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConverterMonitorTest.cpp
         LIBS printers Qt5::Test
         GUI)
