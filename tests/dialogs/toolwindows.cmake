# The move, rotate, scale and copy windows on a real 3D view.
app_test(ToolWindowsTest GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/ToolWindowsTest.cpp LIBS dialogs viewer Qt5::Test)
add_dependencies(ToolWindowsTest shipped_data shipped_shaders)
