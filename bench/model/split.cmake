app_bench(model_split_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/SplitBench.cpp LIBS model)
