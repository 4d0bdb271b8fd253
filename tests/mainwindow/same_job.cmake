# The same plate sliced again gives the same job; saving and printing slice
# again after a change of what the job is made of. Real window under Xvfb.
app_test(same_job_window_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/SameJobTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LoadingFixtures.h
         LIBS mainwindow Qt5::Test
         GUI)
add_dependencies(same_job_window_test shipped_data)
