# A user's keys, clicks and drops while a model file loads, sent through the X
# server (XTest). The rows that abandon a read of minutes run in a program of
# their own: their reads go on in the background, and later reads queue behind.
find_library(XCB_XTEST_LIBRARY xcb-xtest REQUIRED)
app_test(load_input_window_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/LoadInputTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LoadingFixtures.h
         LIBS mainwindow Qt5::Test ${XCB_LIBRARY} ${XCB_XTEST_LIBRARY}
         ENV "GTEST_FILTER=-*/tag*"
         GUI)
add_dependencies(load_input_window_test shipped_data translations)
gui_test_again(load_input_tag_window_test load_input_window_test ENV "GTEST_FILTER=*/tag*")
