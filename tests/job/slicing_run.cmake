app_test(job_slicing_run_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SlicingRunTest.cpp LIBS job)
# The same job on a worker thread, handing its layers back to the caller's.
app_test(job_slicing_worker_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SlicingWorkerTest.cpp LIBS job Qt5::Test)
add_dependencies(job_slicing_worker_test shipped_data)
