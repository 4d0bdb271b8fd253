app_test(engine_comb_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/CombTest.cpp LIBS engine)
