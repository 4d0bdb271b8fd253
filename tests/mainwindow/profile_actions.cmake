app_test(mainwindow_profile_actions_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProfileActionsWindowTest.cpp
         LIBS mainwindow Qt5::Test
         GUI)
add_dependencies(mainwindow_profile_actions_test shipped_data)
