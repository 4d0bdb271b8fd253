# Opening a 200 MB G-code file in the window, beside readGCodeFile alone (needs a display: run under xvfb-run).
app_bench(mainwindow_open_gcode_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/OpenGcodeBench.cpp LIBS mainwindow)
add_dependencies(mainwindow_open_gcode_bench shipped_data slice_bench slice_bench_inputs)
