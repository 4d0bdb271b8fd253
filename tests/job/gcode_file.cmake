app_test(job_gcode_file_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/GCodeFileTest.cpp LIBS job)
