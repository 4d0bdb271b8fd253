# Every dependency comes from a Debian package; this file gives each one a target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets OpenGL Network Xml Test PrintSupport)
find_package(OpenMP REQUIRED COMPONENTS CXX)
find_package(ZLIB REQUIRED)

pkg_check_modules(POLYCLIPPING REQUIRED IMPORTED_TARGET polyclipping)
add_library(deps::clipper ALIAS PkgConfig::POLYCLIPPING)

pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
add_library(deps::minizip ALIAS PkgConfig::MINIZIP)

pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
add_library(deps::libxml2 ALIAS PkgConfig::LIBXML2)

pkg_check_modules(LIBUSB REQUIRED IMPORTED_TARGET libusb-1.0)
add_library(deps::usb ALIAS PkgConfig::LIBUSB)

find_path(OPENMESH_INCLUDE_DIR OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh REQUIRED)
find_library(OPENMESH_CORE_LIBRARY OpenMeshCore REQUIRED)
find_library(OPENMESH_TOOLS_LIBRARY OpenMeshTools REQUIRED)
add_library(deps::openmesh INTERFACE IMPORTED)
set_target_properties(deps::openmesh PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${OPENMESH_INCLUDE_DIR}
  INTERFACE_LINK_LIBRARIES "${OPENMESH_TOOLS_LIBRARY};${OPENMESH_CORE_LIBRARY}"
  INTERFACE_COMPILE_DEFINITIONS _USE_MATH_DEFINES)

find_path(QGLVIEWER_INCLUDE_DIR QGLViewer/qglviewer.h REQUIRED)
find_library(QGLVIEWER_LIBRARY NAMES QGLViewer-qt5 QGLViewer REQUIRED)
add_library(deps::qglviewer INTERFACE IMPORTED)
set_target_properties(deps::qglviewer PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${QGLVIEWER_INCLUDE_DIR}
  INTERFACE_LINK_LIBRARIES "${QGLVIEWER_LIBRARY};Qt5::OpenGL;Qt5::Xml;Qt5::Widgets")

find_package(QCustomPlot REQUIRED CONFIG)
add_library(deps::qcustomplot INTERFACE IMPORTED)
set_target_properties(deps::qcustomplot PROPERTIES
  INTERFACE_LINK_LIBRARIES "QCustomPlot::QCustomPlot;Qt5::Widgets")

find_program(NET_SNMP_CONFIG net-snmp-config REQUIRED)
execute_process(COMMAND ${NET_SNMP_CONFIG} --libs OUTPUT_VARIABLE NET_SNMP_LIBS OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(NET_SNMP_LIBS UNIX_COMMAND "${NET_SNMP_LIBS}")
add_library(deps::snmp INTERFACE IMPORTED)
set_target_properties(deps::snmp PROPERTIES INTERFACE_LINK_LIBRARIES "${NET_SNMP_LIBS}")

find_package(OpenGL REQUIRED COMPONENTS OpenGL)
# The 3D view unprojects picks and aims its corner axis with GLU.
if(NOT TARGET OpenGL::GLU)
  message(FATAL_ERROR "GLU not found: install libglu1-mesa-dev")
endif()

# CGAL and WebKit are heavy; the folders that need them look them up themselves.
if(BUILD_TESTING)
  find_package(GTest REQUIRED)
endif()
if(BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
