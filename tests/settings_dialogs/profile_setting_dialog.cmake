app_test(profile_setting_dialog_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProfileSettingFormTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ProfileSettingDlgTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ProfileActionsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ProfileRoundTripTest.cpp
  LIBS settings_dialogs dialogs profiles engine Qt5::Test)
add_dependencies(profile_setting_dialog_test shipped_data)
add_dependencies(profile_setting_dialog_test translations)
