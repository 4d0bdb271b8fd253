# A brush click in the support-edit view on 500 x 500 occupied cells (needs a display: run under xvfb-run).
app_bench(mainwindow_brush_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/BrushBench.cpp LIBS mainwindow)
add_dependencies(mainwindow_brush_bench shipped_data)
