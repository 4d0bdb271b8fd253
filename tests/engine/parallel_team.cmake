app_test(parallel_team_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ParallelTeamTest.cpp LIBS engine Qt5::Gui)
