app_bench(model_stl_loading_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/StlLoadingBench.cpp LIBS model)
