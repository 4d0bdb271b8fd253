app_test(engine_locale_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/LocaleTest.cpp LIBS engine
         ENV LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8)
