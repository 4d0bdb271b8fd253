# Plates are sliced by the processor's stages; idle OpenMP threads sleep.
app_test(slicer_layer_paths_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/LayerPathsTest.cpp LIBS slicer
         ENV OMP_WAIT_POLICY=passive)
