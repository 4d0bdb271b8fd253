# The analysis and orientation windows opened from the real main window.
app_test(analysis_window_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowOpenersTest.cpp LIBS mainwindow Qt5::Test GUI)
add_dependencies(analysis_window_test shipped_data shipped_shaders)
