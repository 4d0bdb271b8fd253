# The voxel infill joins once the slicer library builds all its sources.
set(VOXEL_SLICER_SOURCES "")
if(TARGET slicer)
  get_target_property(VOXEL_SLICER_SOURCES slicer SOURCES)
endif()
list(FILTER VOXEL_SLICER_SOURCES INCLUDE REGEX "/InfillVoxel\\.cpp$")
if(VOXEL_SLICER_SOURCES)
  app_bench(bench_voxel_infill SOURCES ${CMAKE_CURRENT_LIST_DIR}/VoxelInfillBench.cpp LIBS slicer)
endif()
