# The version check against a loopback server sending replies of any length.
app_test(VersionReplyTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/VersionReplyTest.cpp
         ${PROJECT_SOURCE_DIR}/tests/common/StreamingHttpServer.h
         LIBS dialogs Qt5::Test ZLIB::ZLIB)
