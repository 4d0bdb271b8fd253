# Cancel of a USB print job behind the transport interface (fake USB bus, no network).
app_test(printers_usb_cancel_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/UsbCancelTest.cpp
         LIBS printjob_support)
