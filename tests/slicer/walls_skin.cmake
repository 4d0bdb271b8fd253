# Walls, skins and sparse areas on hand-built layers.
app_test(slicer_walls_skin_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/WallsSkinTest.cpp LIBS slicer)
