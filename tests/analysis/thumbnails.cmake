# The orientation window's pictures, rendered by the real window's view.
app_test(orientation_thumbnail_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/OrientationThumbnailTest.cpp
         LIBS mainwindow Qt5::Test GUI)
add_dependencies(orientation_thumbnail_test shipped_data shipped_shaders)
