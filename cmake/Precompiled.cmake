# Build speed: the heavy external headers (standard library, Qt, gtest,
# Google Benchmark, QGLViewer, OpenMesh) are parsed once per library, and once
# for all tests and once for all benchmarks, instead of in every source.
# Only headers from dependencies go in: a project header stays where it is
# included, so the include rules of each library still show in its sources.
include_guard(GLOBAL)

# The sanitizer build for the fuzz targets is small and clang rejects shared
# headers made under other flags: it compiles every header itself.
if(BUILD_FUZZERS)
  set(APP_PRECOMPILE_DEFAULT OFF)
else()
  set(APP_PRECOMPILE_DEFAULT ON)
endif()
option(APP_PRECOMPILE "Precompile the heavy external headers" ${APP_PRECOMPILE_DEFAULT})

set(APP_PCH_STD
  <algorithm> <array> <atomic> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional>
  <limits> <list> <map> <memory> <mutex> <set> <sstream> <string> <unordered_map> <utility> <vector>)
set(APP_PCH_CORE ${APP_PCH_STD}
  <QByteArray> <QCoreApplication> <QDir> <QElapsedTimer> <QFile> <QFileInfo> <QObject>
  <QPointer> <QString> <QStringList> <QTemporaryDir> <QTimer>)
set(APP_PCH_GUI ${APP_PCH_CORE}
  <QColor> <QIcon> <QImage> <QVector3D>)
set(APP_PCH_WIDGETS ${APP_PCH_GUI}
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QDialogButtonBox> <QHBoxLayout>
  <QLabel> <QLineEdit> <QMainWindow> <QMenu> <QMessageBox> <QProgressDialog> <QPushButton>
  <QVBoxLayout> <QWidget>)
set(APP_PCH_GL ${APP_PCH_WIDGETS} <QGLViewer/qglviewer.h>)
set(APP_PCH_MESH <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>)

# app_precompile(<target> <header>...): the target's own precompiled headers.
function(app_precompile target)
  if(APP_PRECOMPILE AND TARGET ${target})
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# app_precompile_reuse(<target> <host>): the target uses the host's
# precompiled headers. GCC checks that the flags match and otherwise reads the
# headers as text (-Winvalid-pch says so); every user links what the host links,
# so the headers resolve the same.
function(app_precompile_reuse target host)
  if(APP_PRECOMPILE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_precompile_headers(${target} REUSE_FROM ${host})
  endif()
endfunction()

# ccache hits with precompiled headers only when told to ignore their stamps.
if(APP_PRECOMPILE AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
