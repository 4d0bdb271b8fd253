app_bench(bench_polygon_optimizer SOURCES ${CMAKE_CURRENT_LIST_DIR}/PolygonOptimizerBench.cpp LIBS engine)
