app_bench(slicer_voxel_infill_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/VoxelInfillBench.cpp LIBS slicer)
