# What the installation and the Debian package need beyond the sources:
#   KESTRO_PACKAGE_MAINTAINER  the Maintainer field, "Name <address>", set at
#                              configure time (-DKESTRO_PACKAGE_MAINTAINER=...)
#   KESTRO_MAN_PAGE            the manual page to install, gzipped where gzip is
#   KESTRO_MAN_PAGE_ES         the Spanish manual page, the same way, to be
#                              installed as KESTRO_MAN_PAGE_ES_NAME in es/man1
#   KESTRO_CHANGELOG           the changelog to install (changelog.gz)
# The files are compressed with gzip -9n: no name and no time stamp in the
# header, so that the same sources give the same package bytes.

set(KESTRO_PACKAGE_MAINTAINER "The kestro developers <kestro@example.org>"
    CACHE STRING "Maintainer named in the Debian package: \"Name <user@host.domain>\"")
# Debian wants a name and a routable mail address; a host without a dot
# (localhost, a bare machine name) is refused by the archive's checks.
if(NOT KESTRO_PACKAGE_MAINTAINER MATCHES "^[^<>@]*[^ <>@][^<>@]* <[^<>@ ]+@[^<>@ ]+\\.[^<>@ .]+>$")
  message(FATAL_ERROR "KESTRO_PACKAGE_MAINTAINER must read \"Name <user@host.domain>\", "
                      "not \"${KESTRO_PACKAGE_MAINTAINER}\"")
endif()

# The changelog's newest entry names the version being packaged.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog KESTRO_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT KESTRO_CHANGELOG_TOP MATCHES "^kestro \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog does not begin with version "
                      "${PROJECT_VERSION}: ${KESTRO_CHANGELOG_TOP}")
endif()

find_program(KESTRO_GZIP gzip)
set(KESTRO_MAN_PAGE ${PROJECT_SOURCE_DIR}/docs/kestro.1)
set(KESTRO_MAN_PAGE_ES ${PROJECT_SOURCE_DIR}/docs/kestro.es.1)
set(KESTRO_MAN_PAGE_ES_NAME kestro.1)
set(KESTRO_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
if(KESTRO_GZIP)
  set(KESTRO_DOC_BUILD_DIR ${PROJECT_BINARY_DIR}/packaging)
  set(KESTRO_COMPRESSED)
  foreach(pair "docs/kestro.1|kestro.1" "docs/kestro.es.1|kestro.es.1"
               "packaging/debian/changelog|changelog")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 name)
    add_custom_command(
      OUTPUT ${KESTRO_DOC_BUILD_DIR}/${name}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${KESTRO_DOC_BUILD_DIR}
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${KESTRO_DOC_BUILD_DIR}/${name}
      COMMAND ${KESTRO_GZIP} -9nf ${KESTRO_DOC_BUILD_DIR}/${name}
      DEPENDS ${PROJECT_SOURCE_DIR}/${source}
      COMMENT "Compressing ${name}"
      VERBATIM)
    list(APPEND KESTRO_COMPRESSED ${KESTRO_DOC_BUILD_DIR}/${name}.gz)
  endforeach()
  add_custom_target(kestro_compressed_docs ALL DEPENDS ${KESTRO_COMPRESSED})
  set(KESTRO_MAN_PAGE ${KESTRO_DOC_BUILD_DIR}/kestro.1.gz)
  set(KESTRO_MAN_PAGE_ES ${KESTRO_DOC_BUILD_DIR}/kestro.es.1.gz)
  set(KESTRO_MAN_PAGE_ES_NAME kestro.1.gz)
  set(KESTRO_CHANGELOG ${KESTRO_DOC_BUILD_DIR}/changelog.gz)
endif()
