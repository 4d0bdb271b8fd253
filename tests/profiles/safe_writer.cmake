# Files the user keeps, written whole or not at all, on a full disk.
app_test(profiles_safe_writer_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SafeFileWriterTest.cpp LIBS profiles)
