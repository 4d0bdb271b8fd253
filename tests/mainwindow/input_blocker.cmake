# The run's input blocker on its own, under the test's X server: keys pressed
# through XTest while the test changes the server's keymap (the core mapping,
# and an option of the keyboard extension through setxkbmap).
find_library(XCB_XTEST_LIBRARY xcb-xtest REQUIRED)
app_test(input_blocker_window_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/InputBlockerTest.cpp
         LIBS mainwindow Qt5::Test ${XCB_LIBRARY} ${XCB_XTEST_LIBRARY}
         GUI)
