app_test(DialogFrameTest GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/DialogFrameTest.cpp LIBS dialogs Qt5::Test)
app_test(CommonDialogTest GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommonDialogTest.cpp LIBS dialogs Qt5::Test)
app_test(SmallWidgetsTest GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/SmallWidgetsTest.cpp LIBS dialogs Qt5::Test)
app_test(PresenterTest GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/PresenterTest.cpp LIBS dialogs Qt5::Test)
app_test(QuestionShotsTest GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/QuestionShotsTest.cpp LIBS dialogs Qt5::Test)
add_dependencies(QuestionShotsTest translations)
app_test(MessageCatalogueTest GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/MessageCatalogueTest.cpp LIBS dialogs Qt5::Test)
# Window activation is display-wide: other tests' windows must not take the focus meanwhile.
set_tests_properties(DialogFrameTest PROPERTIES RUN_SERIAL TRUE)
