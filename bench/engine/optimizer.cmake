app_bench(engine_polygon_optimizer_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/PolygonOptimizerBench.cpp LIBS engine)
