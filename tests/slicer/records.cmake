# The layer records are header-only; they need only the engine's polygon types.
app_test(slicer_records_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SliceRecordsTest.cpp LIBS engine)
