# Installs the build into a scratch prefix and checks that the language file
# lies beside the program with the bytes the program writes.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
if(NOT EXISTS ${PREFIX}/bin/zuplan)
  message(FATAL_ERROR "the program is not installed in ${PREFIX}/bin")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${PREFIX}/bin/zuplan.LNG ${FIXTURE}
                RESULT_VARIABLE different)
if(NOT different EQUAL 0)
  message(FATAL_ERROR "the installed language file differs from the default content")
endif()
file(REMOVE_RECURSE ${PREFIX})
