app_test(model_octree_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/OctreeTest.cpp LIBS model)
