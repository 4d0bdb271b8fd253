app_test(profiles_model_choice_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/PrinterModelProfileChoiceTest.cpp
         LIBS profiles)
add_dependencies(profiles_model_choice_test shipped_data)
