# One file of 200 spheres split and arranged in the window (needs a display: run under xvfb-run).
app_bench(mainwindow_split_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/SplitWindowBench.cpp LIBS mainwindow)
add_dependencies(mainwindow_split_bench shipped_data)
