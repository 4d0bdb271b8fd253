app_test(engine_geometry_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/GeometryTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PolygonsTest.cpp
         LIBS engine)
