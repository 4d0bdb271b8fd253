# The analysis and orientation dialogs as real windows under Xvfb.
app_test(analysis_dialogs_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/AnalysisDialogsTest.cpp LIBS analysis Qt5::Test GUI)
add_dependencies(analysis_dialogs_test shipped_data)
