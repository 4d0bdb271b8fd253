# Slicing the torus in the window to the layer view, beside slice_bench on the
# same input (needs a display: run under xvfb-run).
app_bench(mainwindow_slice_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowSliceBench.cpp LIBS mainwindow Qt5::Test)
add_dependencies(mainwindow_slice_bench shipped_data slice_bench slice_bench_inputs)
