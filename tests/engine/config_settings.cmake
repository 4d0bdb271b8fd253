app_test(engine_config_settings_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConfigSettingsTest.cpp LIBS engine)
