if(EXISTS ${PROJECT_SOURCE_DIR}/slicer/SupportStorage.h)
  app_bench(bench_support_polygons SOURCES ${CMAKE_CURRENT_LIST_DIR}/SupportPolygonsBench.cpp LIBS slicer)
endif()
