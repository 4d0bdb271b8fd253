app_bench(slicer_mesh_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/MeshSlicerBench.cpp LIBS slicer)
