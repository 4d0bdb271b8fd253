app_bench(bench_support_polygons SOURCES ${CMAKE_CURRENT_LIST_DIR}/SupportPolygonsBench.cpp LIBS slicer)
