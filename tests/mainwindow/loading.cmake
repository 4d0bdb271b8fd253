# Loading and placing models: the widget-free transfer, and the real window
# loading, dropping and laying flat under Xvfb.
app_test(loading_transfer_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/VolumeTransferTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LoadingFixtures.h
         LIBS volume_transfer)

app_test(loading_window_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/LoadingTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LoadingFixtures.h ${CMAKE_CURRENT_LIST_DIR}/MessageShot.h
         LIBS mainwindow Qt5::Test
         GUI)
add_dependencies(loading_window_test shipped_data)
# Out of memory inside the loader's parallel work: a program of its own, since
# it replaces the allocation functions to make one fail.
app_test(loading_out_of_memory_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/LoadOutOfMemoryTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LoadingFixtures.h ${CMAKE_CURRENT_LIST_DIR}/MessageShot.h
         LIBS mainwindow Qt5::Test
         GUI)
add_dependencies(loading_out_of_memory_test shipped_data translations)
# The window answering while big files are read, and Cancel during a read.
app_test(loading_live_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/LoadingLiveTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LoadingFixtures.h
         LIBS mainwindow Qt5::Test
         GUI)
add_dependencies(loading_live_test shipped_data)
# Which thread lets go of a read's models: a program of its own, since it
# replaces the deallocation functions.
app_test(model_read_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/ModelReadTest.cpp
         LIBS mainwindow Qt5::Test)
