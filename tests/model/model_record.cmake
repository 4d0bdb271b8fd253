app_test(model_record_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ModelRecordTest.cpp ${CMAKE_CURRENT_LIST_DIR}/DisplayInstanceTest.cpp
  LIBS model display_instance GUI)
app_test(model_color_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ModelColorTest.cpp LIBS model)
app_test(placed_mesh_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlacedMeshTest.cpp LIBS model volume_transfer GUI)
