# Placed models print where they stand, on every shipped printer model, in the
# real window under Xvfb.
app_test(placement_window_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlacementPrintTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LoadingFixtures.h
         LIBS mainwindow Qt5::Test
         GUI)
add_dependencies(placement_window_test shipped_data)
