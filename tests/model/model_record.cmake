app_test(model_record_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ModelRecordTest.cpp ${CMAKE_CURRENT_LIST_DIR}/DisplayInstanceTest.cpp
  LIBS model display_instance GUI)
