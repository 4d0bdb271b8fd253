# Frame times of the 3D view; needs a display (xvfb-run) and Mesa.
app_bench(viewer_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ViewerBench.cpp LIBS viewer Qt5::Test)
add_dependencies(viewer_bench shipped_shaders)
