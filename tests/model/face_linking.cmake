# Face linking on crowded and non-manifold edges, against a plain walk.
app_test(model_face_linking_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FaceLinkingTest.cpp
  LIBS model)
