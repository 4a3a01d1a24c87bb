# The manual page formats without a single warning of groff's, all kinds
# of warning turned on.
find_program(GROFF groff REQUIRED)
execute_process(COMMAND ${GROFF} -man -ww -z ${PAGE}
                RESULT_VARIABLE result ERROR_VARIABLE warnings)
if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff (${result}):\n${warnings}")
endif()
# Every exit code of the program has its entry.
file(READ ${PAGE} page)
foreach(code 0 1 2 3 4 5 6 7 255 other)
  string(FIND "${page}" ".TP\n.B ${code}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no entry for exit code ${code} under EXIT STATUS")
  endif()
endforeach()
foreach(section NAME SYNOPSIS DESCRIPTION "EXIT STATUS" ENVIRONMENT FILES EXAMPLES "SEE ALSO")
  string(FIND "${page}" ".SH ${section}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no section ${section}")
  endif()
endforeach()
