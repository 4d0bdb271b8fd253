app_test(profile_dialog_host_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProfileDialogHostTest.cpp
  LIBS settings_dialogs dialogs profiles engine)
