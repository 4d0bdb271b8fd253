app_bench(model_octree_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/OctreeBench.cpp LIBS model)
