# The window's bar icons read against their ground, enabled and disabled,
# measured on the real window's pixels under Xvfb.
app_test(icon_contrast_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/IconContrastTest.cpp
         LIBS mainwindow Qt5::Test
         GUI)
add_dependencies(icon_contrast_test shipped_data)
