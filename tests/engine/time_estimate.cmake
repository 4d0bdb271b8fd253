app_test(engine_time_estimate_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/TimeEstimateTest.cpp LIBS engine)
