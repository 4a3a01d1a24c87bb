# Builds the Debian package into a scratch folder as `make package` does
# (dpkg-buildpackage from debian/, on a copy of the tree), reads its control
# fields and contents, unpacks it with dpkg-deb -x and runs the packaged
# program: its help comes from the packaged language file.
set(SCRATCH ${BUILD_DIR}/tests/package-check)
macro(fail message)
  file(REMOVE_RECURSE ${SCRATCH})
  message(FATAL_ERROR ${message})
endmacro()

file(REMOVE_RECURSE ${SCRATCH})
# The suite runs the tests the package build would run: built here without
# them (nocheck), as `make lint-package` builds it with them.
execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_OPTIONS=nocheck
                        ${SOURCE_DIR}/tools/build_package.sh ${SCRATCH} 2
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(GLOB packages ${SCRATCH}/zuplan_${VERSION}_*.deb)
list(LENGTH packages count)
file(GLOB made RELATIVE ${SCRATCH} ${SCRATCH}/*)
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT result EQUAL 0 OR NOT count EQUAL 1 OR NOT made STREQUAL "zuplan_${VERSION}_${arch}.deb")
  fail("the package build (${result}) made ${made}:\n${out}")
endif()

function(field name expected)
  execute_process(COMMAND dpkg-deb -f ${packages} ${name} OUTPUT_VARIABLE value
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT value MATCHES "${expected}")
    fail("${name}: '${value}', expected to match '${expected}'")
  endif()
endfunction()
field(Package "^zuplan$")
field(Version "^${VERSION}$")
field(Section "^utils$")
field(Priority "^optional$")
field(Maintainer "^[^<>]+ <[^<>@]+@[^<>@]+>$")
# From dpkg-shlibdeps: the C library, at a version (a sanitizer build
# needs the sanitizers' libraries besides).
field(Depends "(^|, )libc6 \\(>= [0-9.]+\\)(,|$)")
field(Description "^cut a piece out of a file into another, optionally XOR-coded\n .+")

execute_process(COMMAND dpkg-deb -c ${packages} OUTPUT_VARIABLE listing)
string(REGEX MATCHALL "\\./usr/[^\n]*[^/\n]\n" files "${listing}")
string(REPLACE "\n" "" files "${files}")
set(expected ./usr/bin/zuplan
             ./usr/share/bash-completion/completions/zuplan
             ./usr/share/doc/zuplan/README.md.gz
             ./usr/share/doc/zuplan/changelog.gz
             ./usr/share/doc/zuplan/copyright
             ./usr/share/man/man1/zuplan.1.gz
             ./usr/share/zuplan/english.LNG
             ./usr/share/zuplan/zuplan.LNG)
list(SORT files)
if(NOT files STREQUAL expected)
  fail("packaged: ${files}; expected: ${expected}")
endif()

set(ROOT ${SCRATCH}/root)
execute_process(COMMAND dpkg-deb -x ${packages} ${ROOT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  fail("dpkg-deb -x failed: ${result}")
endif()
execute_process(COMMAND env LC_ALL=C.UTF-8 XDG_CONFIG_HOME=${SCRATCH}/no-settings
                        ${ROOT}/usr/bin/zuplan --help
                RESULT_VARIABLE code OUTPUT_VARIABLE help)
string(FIND "${help}" "ZUPLAN [ORIGEN DESTINO POS_ORIGEN CUANTO [BYTE_CODIF]] [[/|-]S] [[/|-]A|P]\n" at)
if(NOT code EQUAL 0 OR at EQUAL -1)
  fail("the packaged program's help (${code}):\n${help}")
endif()
execute_process(COMMAND ${ROOT}/usr/bin/zuplan --version OUTPUT_VARIABLE version)
if(NOT version MATCHES "^zuplan ${VERSION}\n")
  fail("the packaged program is '${version}', the package ${VERSION}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${ROOT}/usr/share/zuplan/zuplan.LNG ${FIXTURE}
                RESULT_VARIABLE different)
if(NOT different EQUAL 0)
  fail("the packaged language file differs from the default content")
endif()
execute_process(COMMAND gzip -dc ${ROOT}/usr/share/man/man1/zuplan.1.gz OUTPUT_VARIABLE manual)
file(READ ${SOURCE_DIR}/docs/zuplan.1 source)
if(NOT manual STREQUAL source)
  fail("the packaged manual page is not docs/zuplan.1")
endif()
execute_process(COMMAND gzip -dc ${ROOT}/usr/share/doc/zuplan/changelog.gz OUTPUT_VARIABLE changelog)
if(NOT changelog MATCHES "^zuplan \\(${VERSION}\\) ")
  fail("the changelog's last entry is not version ${VERSION}:\n${changelog}")
endif()
execute_process(COMMAND gzip -dc ${ROOT}/usr/share/doc/zuplan/README.md.gz OUTPUT_VARIABLE readme)
file(READ ${SOURCE_DIR}/README.md source)
if(NOT readme STREQUAL source)
  fail("the packaged README is not README.md")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${ROOT}/usr/share/doc/zuplan/copyright
                        ${SOURCE_DIR}/debian/copyright RESULT_VARIABLE different)
if(NOT different EQUAL 0)
  fail("the packaged copyright is not debian/copyright")
endif()
file(REMOVE_RECURSE ${SCRATCH})
