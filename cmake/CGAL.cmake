# CGAL (header-only, over GMP and MPFR): the 3D hull of lay-flat and the
# viewer's footprint hull. Every folder that needs it includes this file; the
# lookup runs once and its targets are visible in every folder.
include_guard(GLOBAL)
set(CGAL_DO_NOT_WARN_ABOUT_CMAKE_BUILD_TYPE TRUE)
find_package(CGAL REQUIRED GLOBAL)
add_library(deps::cgal INTERFACE IMPORTED GLOBAL)
set_target_properties(deps::cgal PROPERTIES INTERFACE_LINK_LIBRARIES CGAL::CGAL)
