# `make package`: a Debian package built with CPack. It holds what
# `make install` puts in place, with the manual page and the changelog
# gzipped as Debian wants them, and the copyright beside the changelog.
set(ZUPLAN_MAINTAINER "zuplan developers <zuplan@example.org>"
    CACHE STRING "The package's maintainer, name and address")

set(ZUPLAN_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(
  OUTPUT ${ZUPLAN_PACKAGING_DIR}/zuplan.1.gz ${ZUPLAN_PACKAGING_DIR}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZUPLAN_PACKAGING_DIR}
  # -n: no name or time stamp inside, so that the bytes depend on the text alone.
  COMMAND ${GZIP_PROGRAM} -9n -c ${CMAKE_SOURCE_DIR}/docs/zuplan.1 > ${ZUPLAN_PACKAGING_DIR}/zuplan.1.gz
  COMMAND ${GZIP_PROGRAM} -9n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${ZUPLAN_PACKAGING_DIR}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/zuplan.1 ${CMAKE_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the manual page and the changelog")
add_custom_target(package_files ALL
  DEPENDS ${ZUPLAN_PACKAGING_DIR}/zuplan.1.gz ${ZUPLAN_PACKAGING_DIR}/changelog.gz)

# Installed only into the package (EXCLUDE_FROM_ALL keeps them out of
# `make install`, which installs the manual page as it is).
install(FILES ${ZUPLAN_PACKAGING_DIR}/zuplan.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT package_manual EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${ZUPLAN_PACKAGING_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zuplan COMPONENT package_doc EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zuplan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};zuplan;program;/"
    "${CMAKE_BINARY_DIR};zuplan;package_manual;/"
    "${CMAKE_BINARY_DIR};zuplan;package_doc;/")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
# The extended description, in lines a package tool shows as they are.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "zuplan reads a number of bytes of one file from a given position on and"
  "writes them into another file, each byte optionally combined with a"
  "one-byte XOR value (coding twice decodes). An existing destination is"
  "overwritten and cut after the piece, or appended to; when source and"
  "destination are the same name, the piece replaces the source in one"
  "atomic rename."
  "The parameters come from the command line or from a full-screen dialogue,"
  "and every text and answer letter comes from a language file that a user"
  "can translate: Spanish by default, English installed beside it.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZUPLAN_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
