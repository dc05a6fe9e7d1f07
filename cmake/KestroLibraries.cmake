# One static library per folder of src/, and the build's hold on what each
# of them may include.
#
# No folder of src/ is on any include path.  Each library is compiled
# against an include root of its own, made in the build tree, that holds a
# one-line forwarding header for every header of its folder and nothing
# else; a library sees the roots of the libraries it links.  So "case/case_reader.h" can be included only
# where kestro_case is linked, and a stage that includes the header of a
# stage it does not link fails to compile: the header is not found.
# Forwarding headers instead of links keep this working on every host and
# cross compiler.

set(KESTRO_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include-roots)

# The root of `folder`: <roots>/<folder>/<folder>/name.h for every
# src/<folder>/name.h, each including the header by its full path.
function(kestro_include_root folder)
  set(dir ${KESTRO_INCLUDE_ROOTS}/${folder}/${folder})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
  set(wanted "")
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    list(APPEND wanted ${dir}/${name})
    file(CONFIGURE OUTPUT ${dir}/${name} CONTENT "#include \"${header}\"\n")
  endforeach()
  # A header removed from the folder leaves no forwarding header behind.
  file(GLOB present ${dir}/*.h)
  foreach(old IN LISTS present)
    if(NOT old IN_LIST wanted)
      file(REMOVE ${old})
    endif()
  endforeach()
endfunction()

# kestro_library(folder [USES library...]): kestro_<folder> from the
# sources of src/<folder> (main.cpp excepted), with its own include root
# and the libraries it may use; a folder of headers alone is an interface
# library.
function(kestro_library folder)
  cmake_parse_arguments(ARG "" "" "USES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  kestro_include_root(${folder})
  if(sources)
    add_library(kestro_${folder} STATIC ${sources})
    target_include_directories(kestro_${folder} PUBLIC ${KESTRO_INCLUDE_ROOTS}/${folder})
    target_link_libraries(kestro_${folder} PUBLIC ${ARG_USES})
  else()
    add_library(kestro_${folder} INTERFACE)
    target_include_directories(kestro_${folder} INTERFACE ${KESTRO_INCLUDE_ROOTS}/${folder})
    target_link_libraries(kestro_${folder} INTERFACE ${ARG_USES})
  endif()
  set(KESTRO_SOURCES ${KESTRO_SOURCES} ${sources} PARENT_SCOPE)
endfunction()
