app_test(model_files_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ObjLoadingTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PlyLoadingTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/AmfLoadingTest.cpp ${CMAKE_CURRENT_LIST_DIR}/AmfStreamingTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ModelWritersTest.cpp
  LIBS model display_instance deps::minizip deps::libxml2 deps::tinyxml)
