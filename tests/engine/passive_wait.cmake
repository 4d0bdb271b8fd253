app_test(passive_wait_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/PassiveWaitTest.cpp LIBS Qt5::Core)
add_dependencies(passive_wait_test PlovaVorezov start_probe)
if(BUILD_BENCHMARKS)
  add_dependencies(passive_wait_test slice_bench mainwindow_loading_bench)
endif()

# Linked as the programs are; reports the environments the start-up tests compare.
add_executable(start_probe ${CMAKE_CURRENT_LIST_DIR}/StartProbe.cpp)
target_link_libraries(start_probe PRIVATE Qt5::Core program_start)
