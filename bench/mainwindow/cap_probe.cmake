# The program started, a model loaded and sliced by clicks through X, under
# a cap on the address space (smallest-cap.sh bisects it; needs a display: run under xvfb-run).
add_executable(mainwindow_cap_probe ${CMAKE_CURRENT_LIST_DIR}/CapProbe.cpp)
# The click is the one the window tests give (harness/XClick.h).
target_include_directories(mainwindow_cap_probe PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR})
find_library(XCB_LIBRARY xcb REQUIRED)
find_library(XCB_XTEST_LIBRARY xcb-xtest REQUIRED)
target_link_libraries(mainwindow_cap_probe PRIVATE mainwindow program_start ${XCB_LIBRARY} ${XCB_XTEST_LIBRARY})
add_dependencies(mainwindow_cap_probe shipped_data shipped_shaders translations)
