app_test(model_files_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ObjLoadingTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PlyLoadingTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/AmfLoadingTest.cpp ${CMAKE_CURRENT_LIST_DIR}/AmfStreamingTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/AmfTwoProgramsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/AmfTextPumpTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/AmfManyObjectsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/AmfRefusalPlacesTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ModelWritersTest.cpp ${CMAKE_CURRENT_LIST_DIR}/RefusalWordsTest.cpp
  LIBS model display_instance deps::minizip deps::libxml2)
# Loads a model file again and again: two of them at once share a data folder.
add_executable(amf_load_probe ${CMAKE_CURRENT_LIST_DIR}/AmfLoadProbe.cpp)
target_link_libraries(amf_load_probe PRIVATE model program_start)
add_dependencies(model_files_test amf_load_probe translations slice_bench)
