# The window's texts and the printer's name fit, in every language, at 96 and
# at 100 DPI, in the real window under Xvfb.
app_test(panel_text_fit_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/PanelTextFitTest.cpp
         LIBS mainwindow Qt5::Test
         GUI ENV QT_FONT_DPI=96)
add_dependencies(panel_text_fit_test shipped_data translations)
add_test(NAME panel_text_fit_test_100dpi COMMAND panel_text_fit_test)
set_tests_properties(panel_text_fit_test_100dpi PROPERTIES TIMEOUT 600 ENVIRONMENT
  "QT_QPA_PLATFORM=xcb;OMP_WAIT_POLICY=passive;TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR};PLOVA_SERVER=127.0.0.1:9;PLOVA_SCAN_LOOPBACK_ONLY=1;QT_FONT_DPI=100")
