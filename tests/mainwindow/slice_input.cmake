# A user's clicks, keys and close requests during a slice, sent through the window system.
app_test(slice_input_window_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/SliceInputTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LoadingFixtures.h
                 ${CMAKE_CURRENT_LIST_DIR}/SliceHold.h ${CMAKE_CURRENT_LIST_DIR}/ActInStage.h
         LIBS mainwindow Qt5::Test ${XCB_LIBRARY}
         GUI)
add_dependencies(slice_input_window_test shipped_data)
