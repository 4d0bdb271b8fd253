if(EXISTS ${PROJECT_SOURCE_DIR}/slicer/zoltDataStorage.h AND EXISTS ${PROJECT_SOURCE_DIR}/engine/GCodePlanner.h)
  app_test(slicer_layer_paths_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/LayerPathsTest.cpp LIBS slicer
           ENV OMP_WAIT_POLICY=passive)
endif()
