# The one-line diagram of the page is laid out by Graphviz's library
# (libgvc, Debian's libgraphviz-dev), when the build finds it.  The library
# and the dozen it brings are loaded the first time a page draws a
# diagram, not at every start of the program: a run without --html does not
# pay for them.  A build without it (the Windows cross build), or a machine
# where the library cannot be loaded, writes the page without the diagram
# and says so on the page.
option(KESTRO_WITH_GRAPHVIZ "Lay out the page's one-line diagram with libgvc" ON)
set(KESTRO_HAVE_GRAPHVIZ OFF)
if(KESTRO_WITH_GRAPHVIZ AND NOT CMAKE_CROSSCOMPILING)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(KESTRO_GVC IMPORTED_TARGET libgvc)
    if(KESTRO_GVC_FOUND)
      # The name the loader knows the library by (libgvc.so.6), from the
      # file the development link points to.
      find_library(KESTRO_GVC_LIBRARY gvc HINTS ${KESTRO_GVC_LIBRARY_DIRS})
      if(KESTRO_GVC_LIBRARY)
        get_filename_component(gvc_file "${KESTRO_GVC_LIBRARY}" REALPATH)
        get_filename_component(gvc_file "${gvc_file}" NAME)
        string(REGEX MATCH "^libgvc\\.so\\.[0-9]+" KESTRO_GVC_SONAME "${gvc_file}")
      endif()
      if(KESTRO_GVC_SONAME)
        set(KESTRO_HAVE_GRAPHVIZ ON)
        target_include_directories(kestro_page SYSTEM PRIVATE ${KESTRO_GVC_INCLUDE_DIRS})
        target_link_libraries(kestro_page PRIVATE ${CMAKE_DL_LIBS})
        target_compile_definitions(kestro_page PRIVATE KESTRO_HAVE_GRAPHVIZ=1
                                   KESTRO_GVC_SONAME="${KESTRO_GVC_SONAME}")
        # The package recommends what the program loads when it draws.
        string(REGEX REPLACE "^libgvc\\.so\\." "libgvc" KESTRO_GVC_PACKAGE "${KESTRO_GVC_SONAME}")
      endif()
    endif()
  endif()
endif()
if(KESTRO_HAVE_GRAPHVIZ)
  message(STATUS "libgvc found: the page draws the one-line diagram")
else()
  message(STATUS "libgvc not used: the page is written without the one-line diagram")
endif()
