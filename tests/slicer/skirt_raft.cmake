app_test(slicer_skirt_raft_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SkirtRaftTest.cpp LIBS slicer)
