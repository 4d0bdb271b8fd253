# The converter print window's texts fit at its opening size, in every language:
# at 96 DPI and at the test display's own resolution.
app_test(printers_converter_clipping_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConverterClippingTest.cpp
         LIBS printers Qt5::Test
         GUI ENV QT_FONT_DPI=96)
add_dependencies(printers_converter_clipping_test translations)
add_test(NAME printers_converter_clipping_test_display_dpi COMMAND printers_converter_clipping_test)
set_tests_properties(printers_converter_clipping_test_display_dpi PROPERTIES TIMEOUT 600 ENVIRONMENT
  "QT_QPA_PLATFORM=xcb;OMP_WAIT_POLICY=passive;TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR};PLOVA_SERVER=127.0.0.1:9;PLOVA_SCAN_LOOPBACK_ONLY=1")
