# A combo box's items kept whole in the room its form gives it.
app_test(combo_fit_test GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/ComboFitTest.cpp LIBS dialogs Qt5::Test)
