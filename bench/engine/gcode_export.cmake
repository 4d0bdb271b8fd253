app_bench(engine_gcode_export_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/GCodeExportBench.cpp LIBS engine)
