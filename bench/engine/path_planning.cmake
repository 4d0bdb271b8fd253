app_bench(engine_path_planning_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/PathPlanningBench.cpp LIBS engine)
