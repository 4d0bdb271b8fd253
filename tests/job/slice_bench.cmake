# Fifty runs of slice_bench, in six entries of a share each.
app_test(job_slice_bench_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SliceBenchTest.cpp LIBS job deps::minizip SHARDS 6)
add_dependencies(job_slice_bench_test slice_bench)
add_dependencies(job_slice_bench_test slice_bench_inputs)
# Preloaded into slice_bench by the test: holds a run at a step of its writing.
add_library(write_hold SHARED ${CMAKE_CURRENT_LIST_DIR}/WriteHold.c)
target_link_libraries(write_hold PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(job_slice_bench_test write_hold)
target_compile_definitions(job_slice_bench_test PRIVATE WRITE_HOLD_LIBRARY="$<TARGET_FILE:write_hold>")
