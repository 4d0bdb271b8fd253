# Slicing, the summary, saving and the view modes in the real window under Xvfb.
app_test(slicing_window_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/SlicingTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LoadingFixtures.h
                 ${CMAKE_CURRENT_LIST_DIR}/ShowWatcher.h ${CMAKE_CURRENT_LIST_DIR}/SliceHold.h
                 ${CMAKE_CURRENT_LIST_DIR}/ActInStage.h
         LIBS mainwindow Qt5::Test
         GUI)
add_dependencies(slicing_window_test shipped_data)
add_dependencies(slicing_window_test slice_bench)
