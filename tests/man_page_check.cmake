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
# The Language file part tells, in this order, where the file is looked
# for, the sections and what each holds, the order of the letters, the
# line ends and encodings read, and the machine's one command; FILES names
# the administrator's file between the user's and the installation's.
function(in_order part what)
  set(rest "${part}")
  foreach(phrase IN LISTS ARGN)
    string(FIND "${rest}" "${phrase}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${what}: no '${phrase}' (after the phrases before it)")
    endif()
    string(SUBSTRING "${rest}" ${at} -1 rest)
  endforeach()
endfunction()
string(FIND "${page}" ".SS Language file\n" start)
string(FIND "${page}" ".SH OPTIONS\n" end)
if(start EQUAL -1 OR end LESS start)
  message(FATAL_ERROR "no Language file part before OPTIONS")
endif()
math(EXPR length "${end} - ${start}")
string(SUBSTRING "${page}" ${start} ${length} language)
in_order("${language}" "the Language file part"
         ".I zuplan.LNG\nbeside the executable" "$XDG_CONFIG_HOME/zuplan/zuplan.LNG"
         "the administrator's" "/etc/zuplan/" "/etc/opt/NAME/zuplan/" "PREFIX/etc/zuplan/"
         "../share/zuplan/zuplan.LNG" "built\\-in Spanish texts"
         "no section header such as [1 Help] found; passed over" "\\-\\-version"
         "[1 Help]" "[2 Interface]" "[3 Errors]" "[4 Keys]"
         ".B 1\nthe help" ".B 2\nthe 11 interface texts" ".B 3\nthe 8 error texts"
         ".B 4\nthe 5 letters" "yes and no to the same\\-file question" "overwrite" "append"
         "overwrites an existing destination"
         ".RB ( /P )" "CR LF" "LF instead" "UTF\\-8" "UTF\\-16"
         "mkdir \\-p /etc/zuplan && cp /usr/share/zuplan/english.LNG /etc/zuplan/zuplan.LNG")
string(FIND "${page}" ".SH FILES\n" files)
string(SUBSTRING "${page}" ${files} -1 files)
in_order("${files}" "FILES" ".I $XDG_CONFIG_HOME/zuplan/zuplan.LNG" ".I /etc/zuplan/zuplan.LNG"
         ".I ../share/zuplan/zuplan.LNG")
