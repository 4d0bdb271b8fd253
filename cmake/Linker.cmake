# Build speed: LLVM's linker links the many test and benchmark programs in a
# fraction of the time of the default one; the default stays where it is missing.
include_guard(GLOBAL)
include(CheckLinkerFlag)
option(APP_FAST_LINKER "Link with lld when it is installed" ON)
if(APP_FAST_LINKER)
  check_linker_flag(CXX "-fuse-ld=lld" APP_HAVE_LLD)
  if(APP_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
