if(TARGET printer_fixtures)
  app_bench(printjob_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/PrintJobBench.cpp LIBS printer_fixtures)
endif()
