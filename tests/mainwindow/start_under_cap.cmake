# The program started under caps on its address space: it opens above the
# edge and says why below it. On a desktop as users have one (openbox); a few
# rows again on a bare X server, where the test answers for the window manager.
app_test(mainwindow_start_under_cap_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartUnderCapTest.cpp
         LIBS Qt5::Gui ${XCB_LIBRARY}
         ENV TEST_WM=openbox
         GUI SHARDS 8)
add_dependencies(mainwindow_start_under_cap_test PlovaVorezov shipped_data shipped_shaders translations)
gui_test_again(mainwindow_start_under_cap_bare_x_test mainwindow_start_under_cap_test
               ENV "GTEST_FILTER=Caps/StartNearTheEdge.*/1175MB:Caps/StartNearTheEdge.*/1200MB:Caps/StartUnderCap.*/cap512_en1:Caps/StartUnderCap.*/cap2048_en1:StartCrashes.*")
# Preloaded into the program by the test: the GL library that crashes.
add_library(gl_crash SHARED ${CMAKE_CURRENT_LIST_DIR}/GlCrash.c)
add_dependencies(mainwindow_start_under_cap_test gl_crash)
target_compile_definitions(mainwindow_start_under_cap_test PRIVATE GL_CRASH_LIBRARY="$<TARGET_FILE:gl_crash>")
