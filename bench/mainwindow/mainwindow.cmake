# Start-up of the main window to its first frame (needs a display: run under xvfb-run).
app_bench(mainwindow_startup_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartupBench.cpp LIBS mainwindow)
add_dependencies(mainwindow_startup_bench shipped_data)
