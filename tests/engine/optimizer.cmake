app_test(engine_optimizer_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/PolygonOptimizerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/BridgeDirectionTest.cpp
         LIBS engine)
