# Build speed: the default linker takes 2-3 CPU seconds for each of the ~150
# test and benchmark programs; lld (or gold where lld is missing) a quarter of it.
include_guard(GLOBAL)
include(CheckLinkerFlag)
option(APP_FAST_LINKER "Link with lld, or gold, when installed" ON)
if(APP_FAST_LINKER)
  check_linker_flag(CXX "-fuse-ld=lld" APP_HAVE_LLD)
  if(APP_HAVE_LLD)
    # One thread each: the build links many programs side by side, and lld's
    # threads then cost more CPU time than they save.
    add_link_options(-fuse-ld=lld -Wl,--threads=1)
  else()
    check_linker_flag(CXX "-fuse-ld=gold" APP_HAVE_GOLD)
    if(APP_HAVE_GOLD)
      add_link_options(-fuse-ld=gold)
    endif()
  endif()
endif()
