# Memory that runs out in each step of the window, under a real cap on the
# address space; each case in a child process of its own. Four entries:
# on a loaded machine the whole table takes more than one entry's guard.
app_test(mainwindow_out_of_memory_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/OutOfMemoryTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LoadingFixtures.h ${CMAKE_CURRENT_LIST_DIR}/MessageShot.h
         LIBS mainwindow Qt5::Test
         GUI TIMEOUT 1200 SHARDS 4)
add_dependencies(mainwindow_out_of_memory_test shipped_data shipped_shaders translations)

# A step that runs out under its progress dialog tells once it has ended, and
# its message closes with OK clicked through the window system.
app_test(mainwindow_out_of_memory_after_step_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/MessageAfterStepTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LoadingFixtures.h ${CMAKE_CURRENT_LIST_DIR}/SliceHold.h
         LIBS mainwindow Qt5::Test
         GUI TIMEOUT 600)
add_dependencies(mainwindow_out_of_memory_after_step_test shipped_data shipped_shaders translations)
