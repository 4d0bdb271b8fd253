# The window after a stopped slice: its stand-still and the first drags
# (needs a display: run under xvfb-run; stop_still.sh runs two builds in turn).
app_bench(mainwindow_stop_still_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/StopStillBench.cpp LIBS mainwindow Qt5::Test)
add_dependencies(mainwindow_stop_still_bench shipped_data)
