app_test(viewer_picking_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/PickingTest.cpp LIBS viewer Qt5::Test GUI)
add_dependencies(viewer_picking_test shipped_data shipped_shaders)
