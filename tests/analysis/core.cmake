# The widget-free analysis core: thickness, overhang, lay-flat hull,
# orientation evaluation and ranking, on a headless host.
app_test(analysis_thickness_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ThicknessTest.cpp LIBS analysis)
app_test(analysis_core_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/AnalysisCoreTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LayFlatTest.cpp ${CMAKE_CURRENT_LIST_DIR}/OptimumTest.cpp LIBS analysis)
add_dependencies(analysis_core_test shipped_data)
