app_test(engine_gcode_export_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/GCodeExportTest.cpp LIBS engine)
