# The window on a full data folder and with a settings store it cannot write.
app_test(mainwindow_full_disk_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/FullDiskTest.cpp
         LIBS mainwindow Qt5::Test
         GUI)
add_dependencies(mainwindow_full_disk_test shipped_data)
add_dependencies(mainwindow_full_disk_test PlovaVorezov)
