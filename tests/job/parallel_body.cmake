# The body written on several threads against the same plate on one.
app_test(job_parallel_body_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ParallelBodyTest.cpp LIBS job)
add_dependencies(job_parallel_body_test shipped_data)
