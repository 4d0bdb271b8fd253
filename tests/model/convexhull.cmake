app_test(model_convexhull_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConvexHullTest.cpp LIBS model)
