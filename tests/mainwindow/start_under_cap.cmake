# The program started under caps on its address space: it opens or says why.
app_test(mainwindow_start_under_cap_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartUnderCapTest.cpp
         LIBS Qt5::Gui ${XCB_LIBRARY}
         GUI SHARDS 6)
add_dependencies(mainwindow_start_under_cap_test PlovaVorezov shipped_data shipped_shaders translations)
# Preloaded into the program by the test: the GL library that crashes.
add_library(gl_crash SHARED ${CMAKE_CURRENT_LIST_DIR}/GlCrash.c)
add_dependencies(mainwindow_start_under_cap_test gl_crash)
target_compile_definitions(mainwindow_start_under_cap_test PRIVATE GL_CRASH_LIBRARY="$<TARGET_FILE:gl_crash>")
