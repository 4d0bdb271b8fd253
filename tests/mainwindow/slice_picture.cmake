# The slicing dialog and its Cancel while the plate's picture is drawn, in the real window under Xvfb.
app_test(slice_picture_window_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/SlicePictureTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LoadingFixtures.h
                 ${CMAKE_CURRENT_LIST_DIR}/ActInStage.h
         LIBS mainwindow Qt5::Test
         GUI)
add_dependencies(slice_picture_window_test shipped_data)
