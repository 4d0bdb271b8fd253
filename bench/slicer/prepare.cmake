app_bench(slicer_prepare_stages_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/PrepareStagesBench.cpp LIBS slicer)
