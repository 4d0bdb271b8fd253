app_test(job_file_copy_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/FileCopyTest.cpp LIBS job)
