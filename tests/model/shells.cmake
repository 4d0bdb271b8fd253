app_test(model_shells_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ShellsTest.cpp LIBS model display_instance)
app_test(model_shells_gl_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/PartBuffersTest.cpp LIBS model display_instance GUI)
