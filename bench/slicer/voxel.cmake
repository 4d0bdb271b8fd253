app_bench(bench_voxel_infill SOURCES ${CMAKE_CURRENT_LIST_DIR}/VoxelInfillBench.cpp LIBS slicer)
