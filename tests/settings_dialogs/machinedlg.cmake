app_test(printer_settings_dialog_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MachineDialogTest.cpp
  LIBS settings_dialogs engine Qt5::Test)
add_dependencies(printer_settings_dialog_test shipped_data translations)
app_test(easy_mode_dialog_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EasyModeDialogTest.cpp
  LIBS settings_dialogs engine Qt5::Test)
add_dependencies(easy_mode_dialog_test shipped_data translations)
app_test(start_end_code_editor_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartEndCodeEditorTest.cpp
  LIBS settings_dialogs engine Qt5::Test)
app_test(settings_dialogs_window_opening_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowOpeningTest.cpp
  LIBS mainwindow Qt5::Test)
add_dependencies(settings_dialogs_window_opening_test shipped_data)
