app_test(job_slicing_run_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SlicingRunTest.cpp LIBS job)
