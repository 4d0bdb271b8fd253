app_test(memory_reserve_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/MemoryReserveTest.cpp LIBS engine)
