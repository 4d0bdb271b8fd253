app_test(job_slice_bench_placing_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SliceBenchPlacingTest.cpp LIBS Qt5::Core)
add_dependencies(job_slice_bench_placing_test slice_bench)
