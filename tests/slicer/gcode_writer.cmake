# Whole plates written as G-code bodies with the shipped profiles.
app_test(slicer_gcode_writer_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/GCodeWriterTest.cpp LIBS slicer profiles)
add_dependencies(slicer_gcode_writer_test shipped_data)
