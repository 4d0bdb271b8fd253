# The analysis and orientation dialogs as real windows under Xvfb.
app_test(analysis_dialogs_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/AnalysisDialogsTest.cpp LIBS analysis Qt5::Test GUI)
add_dependencies(analysis_dialogs_test shipped_data)
# The overlay in the real 3D view (Mesa under Xvfb).
app_test(analysis_overlay_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/OverlayTest.cpp LIBS analysis viewer Qt5::Test GUI)
add_dependencies(analysis_overlay_test shipped_data shipped_shaders)
