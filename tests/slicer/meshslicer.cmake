app_test(slicer_mesh_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/MeshSlicerTest.cpp LIBS slicer)
app_test(slicer_loops_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/LoopBuildingTest.cpp LIBS slicer)
