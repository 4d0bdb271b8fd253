app_test(model_loading_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MeshBuilderTest.cpp ${CMAKE_CURRENT_LIST_DIR}/StlLoadingTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LoadStopTest.cpp
  LIBS model)
