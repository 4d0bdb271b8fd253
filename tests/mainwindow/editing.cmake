# Model commands and the tool-window holder of the main window.
app_test(mainwindow_editing_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/EditingTest.cpp
         LIBS mainwindow Qt5::Test
         GUI)
add_dependencies(mainwindow_editing_test shipped_data shipped_shaders)
# Window activation is display-wide: other tests' windows must not take the focus meanwhile.
set_tests_properties(mainwindow_editing_test PROPERTIES RUN_SERIAL TRUE)
