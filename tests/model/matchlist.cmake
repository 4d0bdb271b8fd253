app_test(model_matchlist_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ModelMatchListTest.cpp LIBS model)
