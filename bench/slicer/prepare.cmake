app_bench(bench_prepare_stages SOURCES ${CMAKE_CURRENT_LIST_DIR}/PrepareStagesBench.cpp LIBS slicer)
