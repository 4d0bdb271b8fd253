app_test(slicer_support_polygons_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SupportPolygonsTest.cpp LIBS slicer)
