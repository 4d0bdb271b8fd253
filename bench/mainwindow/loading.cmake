# Loading a model into the window to its first frame (needs a display: run under xvfb-run).
app_bench(mainwindow_loading_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/LoadingBench.cpp LIBS mainwindow)
add_dependencies(mainwindow_loading_bench shipped_data)
