app_test(MessageTextTest GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/MessageTextTest.cpp LIBS dialogs Qt5::Test)
add_dependencies(MessageTextTest translations)
