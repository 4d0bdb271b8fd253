app_bench(slicer_support_polygons_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/SupportPolygonsBench.cpp LIBS slicer)
