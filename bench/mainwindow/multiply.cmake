# 99 copies of a cube placed on the plate (needs a display: run under xvfb-run).
app_bench(mainwindow_multiply_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/MultiplyBench.cpp LIBS mainwindow)
add_dependencies(mainwindow_multiply_bench shipped_data)
