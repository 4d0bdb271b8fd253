# Reading G-code files back for the layer view.
app_test(slicer_gcode_reader_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/GCodeReaderTest.cpp LIBS slicer job profiles)
add_dependencies(slicer_gcode_reader_test shipped_data)
