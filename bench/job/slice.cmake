# A whole slicing run without the window, step by step (a measuring tool, not a feature).
add_executable(slice_bench ${CMAKE_CURRENT_LIST_DIR}/SliceBench.cpp)
target_link_libraries(slice_bench PRIVATE volume_transfer job slicer model profiles engine Qt5::Core program_start)
# Models are placed without the viewer, so the GUI and GL libraries the
# viewer's targets bring along go unused: left out, the program starts in half
# the time and 10 MB smaller.
target_link_options(slice_bench PRIVATE -Wl,--as-needed)

# Writes the benchmark's models (torus, sphere, pins, holed plate) and its lean slicing profile.
add_executable(slice_bench_inputs ${CMAKE_CURRENT_LIST_DIR}/SliceBenchInputs.cpp)
target_link_libraries(slice_bench_inputs PRIVATE profiles engine Qt5::Core program_start)
target_include_directories(slice_bench_inputs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
