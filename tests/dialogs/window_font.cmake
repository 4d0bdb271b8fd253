# The windows' font rule, under a system whose default sans-serif is a CJK family.
app_test(window_font_test GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowFontTest.cpp LIBS dialogs Qt5::Test
         ENV ${CJK_DEFAULT_FONT_ENV})
