# The printer list's titles and texts fit at its opening size, in every
# language, at 96 and at 100 DPI.
app_test(printers_list_clipping_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ListClippingTest.cpp
         LIBS discovery_test_support Qt5::Test GUI ENV QT_FONT_DPI=96)
add_dependencies(printers_list_clipping_test translations)
add_test(NAME printers_list_clipping_test_100dpi COMMAND printers_list_clipping_test)
set_tests_properties(printers_list_clipping_test_100dpi PROPERTIES TIMEOUT 600 ENVIRONMENT
  "QT_QPA_PLATFORM=xcb;OMP_WAIT_POLICY=passive;TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR};PLOVA_SERVER=127.0.0.1:9;PLOVA_SCAN_LOOPBACK_ONLY=1;QT_FONT_DPI=100")
