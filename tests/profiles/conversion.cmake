app_test(profiles_conversion_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConvertToConfigTest.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/StartEndCodeTest.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/HeaderBlocksTest.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/EngineSettingsTest.cpp
         LIBS profiles)
add_dependencies(profiles_conversion_test shipped_data)
