# The main window under Xvfb: start-up, settings, form and connections, closing.

app_test(mainwindow_startup_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartupTest.cpp
         LIBS mainwindow Qt5::Test
         GUI ENV LC_ALL=ko_KR.UTF-8 LANG=ko_KR.UTF-8)
add_dependencies(mainwindow_startup_test shipped_data)
# The same start in the C locale: no language part.
gui_test_again(mainwindow_startup_test_c_locale mainwindow_startup_test ENV LC_ALL=C LANG=C)

app_test(mainwindow_version_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/VersionCheckTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LocalWebServer.h
         LIBS mainwindow Qt5::Test
         GUI)
add_dependencies(mainwindow_version_test shipped_data)

app_test(mainwindow_settings_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsTest.cpp
         LIBS mainwindow Qt5::Test
         GUI)
add_dependencies(mainwindow_settings_test shipped_data)

app_test(mainwindow_form_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormTest.cpp
         LIBS mainwindow Qt5::Test
         GUI)
add_dependencies(mainwindow_form_test shipped_data)

app_test(mainwindow_close_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/CloseTest.cpp
         LIBS mainwindow Qt5::Test
         GUI)
add_dependencies(mainwindow_close_test shipped_data)

app_test(mainwindow_help_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/HelpWindowsTest.cpp
         LIBS mainwindow Qt5::Test
         GUI)
add_dependencies(mainwindow_help_test shipped_data translations)
