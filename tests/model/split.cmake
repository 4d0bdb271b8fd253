app_test(model_split_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SplitVolumeTest.cpp LIBS model)
