# Fifty runs of slice_bench, in six entries of a share each.
app_test(job_slice_bench_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SliceBenchTest.cpp LIBS job deps::minizip SHARDS 6)
add_dependencies(job_slice_bench_test slice_bench)
add_dependencies(job_slice_bench_test slice_bench_inputs)
