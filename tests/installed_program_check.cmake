# The installed program, run by a user who can write nowhere near it: as
# nobody (uid 65534) when the test runs as root, else with the installed
# tree made read-only. It must find its language file in share/zuplan/
# (the English one is put there, so that the texts tell which file was
# read), write nothing beside itself, and do its job in a folder of the
# user's.
set(TEMPORARY $ENV{TMPDIR})
if(NOT TEMPORARY)
  set(TEMPORARY /tmp)
endif()
string(RANDOM LENGTH 10 tag)
set(SCRATCH ${TEMPORARY}/zuplan-installed-${tag})
set(ROOT ${SCRATCH}/root)
set(WORK ${SCRATCH}/work)

execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
macro(clean_up)
  if(NOT uid STREQUAL "0")
    execute_process(COMMAND chmod -R u+w ${SCRATCH})
  endif()
  file(REMOVE_RECURSE ${SCRATCH})
endmacro()
macro(fail message)
  clean_up()
  message(FATAL_ERROR ${message})
endmacro()

file(MAKE_DIRECTORY ${WORK})
set(ENV{DESTDIR} ${ROOT})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                RESULT_VARIABLE result OUTPUT_QUIET)
unset(ENV{DESTDIR})
if(NOT result EQUAL 0)
  fail("cmake --install failed: ${result}")
endif()
file(COPY_FILE ${SOURCE_DIR}/languages/english.LNG ${ROOT}/usr/share/zuplan/zuplan.LNG)
file(WRITE ${WORK}/a.dat "0123456789")
file(GLOB_RECURSE before LIST_DIRECTORIES true ${ROOT}/*)

# No terminal: a new session, standard input empty; no settings folder of
# the user's, so that the installation's file is the one found.
set(runner env XDG_CONFIG_HOME=${SCRATCH}/no-settings setsid -w)
if(uid STREQUAL "0")
  execute_process(COMMAND chown -R 65534:65534 ${WORK})
  list(APPEND runner setpriv --reuid=65534 --regid=65534 --clear-groups)
else()
  execute_process(COMMAND chmod -R a-w ${ROOT})
endif()

function(run_installed expectedOutput)
  execute_process(COMMAND ${runner} ${ROOT}/usr/bin/zuplan ${ARGN}
                  WORKING_DIRECTORY ${WORK} INPUT_FILE /dev/null
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${out}" "${expectedOutput}" at)
  if(NOT code EQUAL 0 OR at EQUAL -1 OR NOT err STREQUAL "")
    fail("zuplan ${ARGN}: exit ${code}\n${out}\nstandard error: ${err}")
  endif()
endfunction()

run_installed("To run this program, type:" /?)
run_installed("zuplan [SOURCE DEST START COUNT [XOR_BYTE]]" --help)
run_installed("Copied 8 bytes." a.dat b.dat 2 0)
file(READ ${WORK}/b.dat piece)
if(NOT piece STREQUAL "23456789")
  fail("the piece written: '${piece}'")
endif()
file(GLOB_RECURSE after LIST_DIRECTORIES true ${ROOT}/*)
if(NOT before STREQUAL after)
  fail("the installed tree changed: ${after}")
endif()
clean_up()
