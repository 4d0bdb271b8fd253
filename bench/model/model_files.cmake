app_bench(model_files_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ModelFilesBench.cpp LIBS model deps::minizip)
