# The profile dialogs' texts fit their room at the opening size, in every
# language: at 96 DPI and at the test display's own resolution.
app_test(profile_dialog_clipping_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ClippingTest.cpp
  LIBS settings_dialogs dialogs profiles engine Qt5::Test
  ENV QT_FONT_DPI=96)
add_dependencies(profile_dialog_clipping_test shipped_data translations)
gui_test_again(profile_dialog_clipping_test_display_dpi profile_dialog_clipping_test)
gui_test_again(profile_dialog_clipping_test_cjk_default profile_dialog_clipping_test
               ENV QT_FONT_DPI=100 ${CJK_DEFAULT_FONT_ENV})
