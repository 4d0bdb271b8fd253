app_test(model_trimesh_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/TriMeshTest.cpp LIBS model)
