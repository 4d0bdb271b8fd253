# A two-million-triangle model loaded right after the unreachable-printer
# message, in the real window. A sanitizer build runs the sequence 20 times.
app_test(mainwindow_bigload_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/BigLoadAfterMessageTest.cpp
         LIBS mainwindow Qt5::Test
         GUI TIMEOUT 1800)
add_dependencies(mainwindow_bigload_test shipped_data shipped_shaders translations)
if(CMAKE_CXX_FLAGS MATCHES "fsanitize=address")
  set_property(TEST mainwindow_bigload_test APPEND PROPERTY ENVIRONMENT "PLOVA_LOAD_REPEAT=20")
endif()
