# Boxes opened while the window's stages run (the loading message, the close
# question through the window manager) leave the stages free to end; bare X
# and under openbox, which stacks, focuses and delivers close requests.
app_test(stage_box_window_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/StageUnderBoxTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LoadingFixtures.h
                 ${CMAKE_CURRENT_LIST_DIR}/ShowWatcher.h ${CMAKE_CURRENT_LIST_DIR}/ReadHold.h
                 ${CMAKE_CURRENT_LIST_DIR}/SliceHold.h
         LIBS mainwindow printer_fixtures printjob_support Qt5::Test ${XCB_LIBRARY}
         GUI)
add_dependencies(stage_box_window_test shipped_data translations)
gui_test_again(stage_box_window_test_openbox stage_box_window_test ENV TEST_WM=openbox)
