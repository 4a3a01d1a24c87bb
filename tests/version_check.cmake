# The package's version, the last entry of debian/changelog, is the
# build's own (the project's version in CMakeLists.txt).
file(STRINGS ${CHANGELOG} first LIMIT_COUNT 1)
if(NOT first MATCHES "^zuplan \\(([^)]+)\\) ")
  message(FATAL_ERROR "debian/changelog begins with no entry of zuplan: '${first}'")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "debian/changelog is at version ${CMAKE_MATCH_1}, the build at ${VERSION}")
endif()
