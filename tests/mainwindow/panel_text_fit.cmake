# The window's texts and the printer's name fit, in every language, at 96 and
# at 100 DPI, in the real window under Xvfb.
app_test(panel_text_fit_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/PanelTextFitTest.cpp
         LIBS mainwindow Qt5::Test
         GUI ENV QT_FONT_DPI=96)
add_dependencies(panel_text_fit_test shipped_data translations)
gui_test_again(panel_text_fit_test_100dpi panel_text_fit_test ENV QT_FONT_DPI=100)
gui_test_again(panel_text_fit_test_cjk_default panel_text_fit_test ENV QT_FONT_DPI=100 ${CJK_DEFAULT_FONT_ENV})
