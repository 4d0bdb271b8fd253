app_test(slicer_infill_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/InfillTest.cpp LIBS slicer)
