# Placed models print where they stand, on every shipped printer model, in the
# real window under Xvfb.
app_test(placement_window_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlacementPrintTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LoadingFixtures.h
         LIBS mainwindow Qt5::Test
         GUI)
add_dependencies(placement_window_test shipped_data)
# Where loaded models land, and the window answering while many are placed.
app_test(placing_window_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlacingTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LoadingFixtures.h
         LIBS mainwindow Qt5::Test
         GUI)
add_dependencies(placing_window_test shipped_data)
