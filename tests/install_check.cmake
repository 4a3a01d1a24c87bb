# Installs the build into a scratch DESTDIR with the prefix /usr/local, as
# `make install PREFIX=/usr/local DESTDIR=...` does, and checks the layout:
# the program alone in bin/, the language files in share/zuplan/ with the
# bytes the program writes and the English file's, the manual page, the
# README and the bash completion as they are in the sources.
set(ROOT ${SCRATCH}/root)
set(PREFIX ${ROOT}/usr/local)

macro(fail message)
  file(REMOVE_RECURSE ${SCRATCH})
  message(FATAL_ERROR ${message})
endmacro()

file(REMOVE_RECURSE ${SCRATCH})
set(ENV{DESTDIR} ${ROOT})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr/local
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  fail("cmake --install failed: ${result}")
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${PREFIX} ${ROOT}/*)
list(SORT installed)
set(expected
    bin/zuplan
    share/bash-completion/completions/zuplan
    share/doc/zuplan/README.md
    share/man/man1/zuplan.1
    share/zuplan/english.LNG
    share/zuplan/zuplan.LNG)
if(NOT installed STREQUAL expected)
  fail("installed: ${installed}; expected: ${expected}")
endif()

foreach(pair "share/zuplan/zuplan.LNG=${FIXTURE}"
             "share/zuplan/english.LNG=${SOURCE_DIR}/languages/english.LNG"
             "share/man/man1/zuplan.1=${SOURCE_DIR}/docs/zuplan.1"
             "share/doc/zuplan/README.md=${SOURCE_DIR}/README.md"
             "share/bash-completion/completions/zuplan=${SOURCE_DIR}/completion/zuplan")
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 installedFile)
  list(GET pair 1 sourceFile)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${PREFIX}/${installedFile} ${sourceFile}
                  RESULT_VARIABLE different)
  if(NOT different EQUAL 0)
    fail("${installedFile} differs from ${sourceFile}")
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
