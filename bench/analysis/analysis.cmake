app_bench(analysis_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/AnalysisBench.cpp LIBS analysis)
add_dependencies(analysis_bench shipped_data)
