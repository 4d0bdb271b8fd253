# The temporary G-code files after SIGTERM, SIGINT or SIGHUP and after a killed
# run: windows and other instances in child processes of the test under Xvfb.
app_test(end_signal_window_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/EndSignalTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LoadingFixtures.h
                 ${CMAKE_CURRENT_LIST_DIR}/SliceHold.h
         LIBS mainwindow Qt5::Test
         GUI)
add_dependencies(end_signal_window_test shipped_data)
