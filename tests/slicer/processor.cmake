# Plate store, support grid and the processor's preparing stages on real model records.
app_test(slicer_plate_store_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlateStoreTest.cpp LIBS slicer display_instance)
app_test(slicer_support_grid_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SupportGridTest.cpp LIBS slicer)
app_test(slicer_processor_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProcessorTest.cpp LIBS slicer)
# A stop sent at each place a stage looks for it, on a plate that keeps every look busy.
app_test(slicer_stop_look_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/StopLookTest.cpp LIBS slicer profiles SHARDS 3)
add_dependencies(slicer_stop_look_test shipped_data)
