app_test(DialogFrameTest GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/DialogFrameTest.cpp LIBS dialogs Qt5::Test)
app_test(CommonDialogTest GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommonDialogTest.cpp LIBS dialogs Qt5::Test)
app_test(SmallWidgetsTest GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/SmallWidgetsTest.cpp LIBS dialogs Qt5::Test)
app_test(PresenterTest GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/PresenterTest.cpp LIBS dialogs Qt5::Test)
