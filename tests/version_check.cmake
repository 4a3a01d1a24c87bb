# A file that must write the version too holds the build's own, VERSION
# (the project's version in CMakeLists.txt): for KIND changelog, the last
# entry of debian/changelog; for KIND manual, the manual page's heading.
if(KIND STREQUAL "changelog")
  set(pattern "^zuplan \\(([^)]+)\\) ")
elseif(KIND STREQUAL "manual")
  set(pattern "^\\.TH ZUPLAN 1 \"[^\"]*\" \"zuplan ([^\"]+)\"")
else()
  message(FATAL_ERROR "no such kind of file: '${KIND}'")
endif()
file(STRINGS ${FILE} lines REGEX "${pattern}" LIMIT_COUNT 1)
if(NOT lines MATCHES "${pattern}")
  message(FATAL_ERROR "${FILE} has no line that matches '${pattern}'")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${FILE} is at version ${CMAKE_MATCH_1}, the build at ${VERSION}")
endif()
