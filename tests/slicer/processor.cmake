# Plate store, support grid and the processor's preparing stages on real model records.
app_test(slicer_plate_store_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlateStoreTest.cpp LIBS slicer display_instance)
app_test(slicer_support_grid_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SupportGridTest.cpp LIBS slicer)
app_test(slicer_processor_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProcessorTest.cpp LIBS slicer)
