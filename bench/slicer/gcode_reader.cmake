app_bench(slicer_gcode_reader_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/GCodeReaderBench.cpp LIBS slicer)
