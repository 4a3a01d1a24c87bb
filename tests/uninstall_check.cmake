# `make uninstall` after `make install`, both with PREFIX=/usr/local and a
# scratch DESTDIR: no file of the installation is left, nor its own folders;
# what others put beside it (a program in bin/, a manual page, the
# administrator's language file in etc/) stays, and the shared folders with
# it.
set(ROOT ${SCRATCH}/root)
set(PREFIX ${ROOT}/usr/local)
macro(fail message)
  file(REMOVE_RECURSE ${SCRATCH})
  message(FATAL_ERROR ${message})
endmacro()

function(make_target target)
  execute_process(COMMAND make --no-print-directory -C ${SOURCE_DIR} ${target}
                          BUILD_DIR=${BUILD_DIR} PREFIX=/usr/local DESTDIR=${ROOT} JOBS=1
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    fail("make ${target} (${result}):\n${out}")
  endif()
endfunction()

function(files_left expected)
  file(GLOB_RECURSE left LIST_DIRECTORIES false RELATIVE ${PREFIX} ${ROOT}/*)
  list(SORT left)
  if(NOT "${left}" STREQUAL "${expected}")
    fail("left after make uninstall: '${left}'; expected: '${expected}'")
  endif()
endfunction()

file(REMOVE_RECURSE ${SCRATCH})
make_target(install)
if(NOT EXISTS ${PREFIX}/bin/zuplan)
  fail("make install put no program in ${PREFIX}/bin")
endif()
make_target(uninstall)
files_left("")
foreach(folder share/zuplan share/doc/zuplan)
  if(EXISTS ${PREFIX}/${folder})
    fail("${folder} is left after make uninstall")
  endif()
endforeach()

make_target(install)
set(others bin/other etc/zuplan/zuplan.LNG share/man/man1/other.1 share/zuplan/mine.LNG)
foreach(other IN LISTS others)
  file(WRITE ${PREFIX}/${other} "not the installation's")
endforeach()
make_target(uninstall)
files_left("${others}")
file(REMOVE_RECURSE ${SCRATCH})
