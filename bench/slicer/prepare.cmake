if(TARGET slicer AND EXISTS ${PROJECT_SOURCE_DIR}/model/zoltVolume.h AND EXISTS ${PROJECT_SOURCE_DIR}/slicer/zoltSlicer.cpp)
  app_bench(bench_prepare_stages SOURCES ${CMAKE_CURRENT_LIST_DIR}/PrepareStagesBench.cpp LIBS slicer)
endif()
