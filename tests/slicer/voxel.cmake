app_test(slicer_voxel_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/InfillVoxelTest.cpp LIBS slicer)
