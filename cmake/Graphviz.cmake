# The one-line diagram of the page is laid out by Graphviz's library
# (libgvc, Debian's libgraphviz-dev), linked into kestro_page when the
# build finds it.  A build without it (the Windows cross build) writes the
# page without the diagram and says so on the page.
option(KESTRO_WITH_GRAPHVIZ "Lay out the page's one-line diagram with libgvc" ON)
set(KESTRO_HAVE_GRAPHVIZ OFF)
if(KESTRO_WITH_GRAPHVIZ AND NOT CMAKE_CROSSCOMPILING)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(KESTRO_GVC IMPORTED_TARGET libgvc)
    if(KESTRO_GVC_FOUND)
      set(KESTRO_HAVE_GRAPHVIZ ON)
      target_link_libraries(kestro_page PRIVATE PkgConfig::KESTRO_GVC)
      target_compile_definitions(kestro_page PRIVATE KESTRO_HAVE_GRAPHVIZ=1)
    endif()
  endif()
endif()
if(KESTRO_HAVE_GRAPHVIZ)
  message(STATUS "libgvc found: the page draws the one-line diagram")
else()
  message(STATUS "libgvc not used: the page is written without the one-line diagram")
endif()
