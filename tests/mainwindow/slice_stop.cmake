# Cancel and close during a slice of plates that keep a stage busy, in the real window under Xvfb.
app_test(slice_stop_window_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/SliceStopTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LoadingFixtures.h
                 ${CMAKE_CURRENT_LIST_DIR}/ShowWatcher.h ${CMAKE_CURRENT_LIST_DIR}/SliceHold.h
                 ${CMAKE_CURRENT_LIST_DIR}/ActInStage.h
         LIBS mainwindow Qt5::Test
         GUI)
add_dependencies(slice_stop_window_test shipped_data)
