# Lay-flat's hull records against a polyhedron copy of the same hull.
app_test(analysis_hull_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/LayFlatHullTest.cpp LIBS analysis)
