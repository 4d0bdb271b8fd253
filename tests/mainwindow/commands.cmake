# What the real window offers while a mode holds it: tool windows, the analysis
# window and G-code viewing, under Xvfb.
app_test(mainwindow_commands_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommandStatesTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LoadingFixtures.h
         LIBS mainwindow Qt5::Test
         GUI)
add_dependencies(mainwindow_commands_test shipped_data shipped_shaders)
