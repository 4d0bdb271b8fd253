# The support editor and the one-model support volume estimate.
app_test(slicer_support_edit_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SupportEditTest.cpp LIBS slicer)
