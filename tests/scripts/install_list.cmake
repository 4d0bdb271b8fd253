# The set-up script's package list against what the build found and what the
# tests start (Debian's package database, no network).
app_test(install_list_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/InstallListTest.cpp
         LIBS Qt5::Core)
target_compile_definitions(install_list_test PRIVATE CMAKE_CACHE_FILE="${CMAKE_BINARY_DIR}/CMakeCache.txt")
