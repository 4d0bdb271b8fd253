# The window's wait for a slice whose end could not be sent: a program of its
# own, since it replaces the allocation functions to make the sending fail.
app_test(slice_wait_window_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/SliceWaitTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LoadingFixtures.h
         LIBS mainwindow Qt5::Test
         GUI)
add_dependencies(slice_wait_window_test shipped_data translations)
