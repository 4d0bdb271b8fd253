# The printer list's titles and texts fit at its opening size, in every
# language, at 96 and at 100 DPI.
app_test(printers_list_clipping_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ListClippingTest.cpp
         LIBS discovery_test_support Qt5::Test GUI ENV QT_FONT_DPI=96)
add_dependencies(printers_list_clipping_test translations)
gui_test_again(printers_list_clipping_test_100dpi printers_list_clipping_test ENV QT_FONT_DPI=100)
gui_test_again(printers_list_clipping_test_cjk_default printers_list_clipping_test
               ENV QT_FONT_DPI=100 ${CJK_DEFAULT_FONT_ENV})
