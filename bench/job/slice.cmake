# A whole slicing run without the window, step by step (a measuring tool, not a feature).
add_executable(slice_bench ${CMAKE_CURRENT_LIST_DIR}/SliceBench.cpp)
target_link_libraries(slice_bench PRIVATE job slicer model profiles engine Qt5::Core)
