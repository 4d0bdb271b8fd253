app_bench(profiles_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProfilesBench.cpp LIBS profiles)
add_dependencies(profiles_bench shipped_data)
