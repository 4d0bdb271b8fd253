# lupdate reads the sources afresh in the test; its target is scoped to the directory that finds it.
find_package(Qt5LinguistTools REQUIRED)
app_test(TranslationTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/TranslationTest.cpp LIBS app_resources Qt5::Core TIMEOUT 300)
string(REPLACE ";" "," TRANSLATED_FOLDERS "${APP_FOLDERS}")
target_compile_definitions(TranslationTest PRIVATE
  LUPDATE_EXECUTABLE="$<TARGET_FILE:Qt5::lupdate>"
  TRANSLATED_FOLDERS="${TRANSLATED_FOLDERS}")
add_dependencies(TranslationTest translations)
