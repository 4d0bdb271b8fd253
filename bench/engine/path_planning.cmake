app_bench(bench_path_planning SOURCES ${CMAKE_CURRENT_LIST_DIR}/PathPlanningBench.cpp LIBS engine)
