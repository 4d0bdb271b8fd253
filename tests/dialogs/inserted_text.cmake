# Names and answers from printers and servers inside the program's sentences.
app_test(InsertedTextTest GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/InsertedTextTest.cpp
         ${PROJECT_SOURCE_DIR}/tests/common/StreamingHttpServer.h
         LIBS dialogs Qt5::Test)
add_dependencies(InsertedTextTest translations)
