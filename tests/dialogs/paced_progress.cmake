app_test(PacedProgressDialogTest GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/PacedProgressDialogTest.cpp LIBS dialogs Qt5::Test)
