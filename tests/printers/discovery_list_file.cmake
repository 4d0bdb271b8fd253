app_test(printers_list_file_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/PrinterListFileTest.cpp LIBS printers)
