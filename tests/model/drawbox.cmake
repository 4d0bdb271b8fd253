app_test(model_drawbox_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/DrawBoxTest.cpp LIBS model GUI)
