# The G-code files the user keeps, on a full disk.
app_test(job_full_disk_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/FullDiskTest.cpp LIBS job)
