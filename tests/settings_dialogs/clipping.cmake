# The profile dialogs' texts fit their room at the opening size, in every
# language: at 96 DPI and at the test display's own resolution.
app_test(profile_dialog_clipping_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ClippingTest.cpp
  LIBS settings_dialogs dialogs profiles engine Qt5::Test
  ENV QT_FONT_DPI=96)
add_dependencies(profile_dialog_clipping_test shipped_data translations)
add_test(NAME profile_dialog_clipping_test_display_dpi COMMAND profile_dialog_clipping_test)
set_tests_properties(profile_dialog_clipping_test_display_dpi PROPERTIES TIMEOUT 600 ENVIRONMENT
  "QT_QPA_PLATFORM=xcb;OMP_WAIT_POLICY=passive;TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR};PLOVA_SERVER=127.0.0.1:9;PLOVA_SCAN_LOOPBACK_ONLY=1")
