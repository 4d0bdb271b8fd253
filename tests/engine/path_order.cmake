app_test(engine_path_order_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/PathOrderOptimizerTest.cpp LIBS engine)
