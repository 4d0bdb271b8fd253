app_test(engine_planner_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/GCodePlannerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LayerGCodeOutputTest.cpp
         LIBS engine)
