# Loading a model into the window to its first frame (needs a display: run under xvfb-run).
app_bench(mainwindow_loading_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/LoadingBench.cpp LIBS mainwindow)
add_dependencies(mainwindow_loading_bench shipped_data)
# The window's longest stand-still while a big file is read, and Cancel to the
# window back (needs a display: run under xvfb-run).
app_bench(mainwindow_loading_live_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/LoadingLiveBench.cpp LIBS mainwindow Qt5::Test)
add_dependencies(mainwindow_loading_live_bench shipped_data)
# Placing many models after the read, and how long the window stands still (needs a display).
app_bench(mainwindow_placing_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlacingBench.cpp LIBS mainwindow)
add_dependencies(mainwindow_placing_bench shipped_data)
