# Where the keyboard is after each dialog and stage, and which model a load
# leaves selected: a user's clicks and keys through XTest.
app_test(keyboard_back_window_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/KeyboardBackTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LoadingFixtures.h
                 ${CMAKE_CURRENT_LIST_DIR}/SliceHold.h
         LIBS mainwindow Qt5::Test
         GUI)
add_dependencies(keyboard_back_window_test shipped_data)
