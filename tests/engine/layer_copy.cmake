app_test(engine_layer_copy_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/LayerCopyTest.cpp LIBS engine)
