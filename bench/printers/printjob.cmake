app_bench(printjob_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/PrintJobBench.cpp LIBS printjob_support)
