app_test(profiles_files_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/SliceProfileTest.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/MachineProfileTest.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/ShippedProfilesTest.cpp
         LIBS profiles)
add_dependencies(profiles_files_test shipped_data)

# The folder decision is made once per process, so it gets an executable of its own.
app_test(profiles_pathfinder_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/PathFinderTest.cpp
         LIBS profiles)
add_dependencies(profiles_pathfinder_test shipped_data)

app_test(profiles_model_files_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/PrinterModelFilesTest.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/RefusedProfileFilesTest.cpp
         LIBS profiles)
add_dependencies(profiles_model_files_test shipped_data)
