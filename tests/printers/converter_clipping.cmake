# The converter print window's texts fit at its opening size, in every language:
# at 96 DPI and at the test display's own resolution.
app_test(printers_converter_clipping_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConverterClippingTest.cpp
         LIBS printers Qt5::Test
         GUI ENV QT_FONT_DPI=96)
add_dependencies(printers_converter_clipping_test translations)
gui_test_again(printers_converter_clipping_test_display_dpi printers_converter_clipping_test)
