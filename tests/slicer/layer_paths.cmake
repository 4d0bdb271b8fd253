# Plates are sliced by the processor's stages.
app_test(slicer_layer_paths_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/LayerPathsTest.cpp LIBS slicer)
