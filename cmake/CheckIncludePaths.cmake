# Fails when a source of src/ includes a header by a path that
# climbs out of its folder ("../") or starts at the root: such an include
# would go around the include roots that hold the libraries apart.
#   cmake -DKESTRO_SOURCE_DIR=<top of the tree> -P CheckIncludePaths.cmake
file(GLOB_RECURSE files ${KESTRO_SOURCE_DIR}/src/*.h ${KESTRO_SOURCE_DIR}/src/*.cpp)
set(found 0)
foreach(file IN LISTS files)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS includes)
    if(line MATCHES "[\"<]([/\\\\]|[A-Za-z]:)" OR line MATCHES "\\.\\.[/\\\\]")
      message(SEND_ERROR "${file}: ${line}")
      set(found 1)
    endif()
  endforeach()
endforeach()
if(NOT found)
  list(LENGTH files count)
  message(STATUS "${count} sources, every include by its library's name")
endif()
