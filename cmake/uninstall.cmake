# `make uninstall`: takes away what `make install` put in place for PREFIX
# under DESTDIR, and nothing else. The build installs once more into a
# scratch folder of its own, which tells those files whatever was installed
# before; each is removed under DESTDIR, then each folder named zuplan that
# held one (share/zuplan, share/doc/zuplan) when it is left empty. Shared
# folders (bin/, share/man/man1/) stay, and so does anything under etc/,
# which the installation never writes.
#
#   cmake -DBUILD_DIR=build -DPREFIX=/usr/local [-DDESTDIR=/stage] -P cmake/uninstall.cmake
set(SCRATCH ${BUILD_DIR}/uninstall-list)
file(REMOVE_RECURSE ${SCRATCH})
set(ENV{DESTDIR} ${SCRATCH})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
unset(ENV{DESTDIR})
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${SCRATCH} ${SCRATCH}/*)
file(REMOVE_RECURSE ${SCRATCH})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot tell what the build installs: cmake --install failed (${result})")
endif()

set(ownFolders "")
foreach(file IN LISTS installed)
  set(target "${DESTDIR}/${file}")
  if(EXISTS "${target}" OR IS_SYMLINK "${target}")
    message(STATUS "Removing ${target}")
    file(REMOVE "${target}")
  endif()
  get_filename_component(folder "${target}" DIRECTORY)
  get_filename_component(folderName "${folder}" NAME)
  if(folderName STREQUAL "zuplan")
    list(APPEND ownFolders "${folder}")
  endif()
endforeach()
list(REMOVE_DUPLICATES ownFolders)
foreach(folder IN LISTS ownFolders)
  file(GLOB left "${folder}/*" "${folder}/.*")
  if(IS_DIRECTORY "${folder}" AND NOT left)
    message(STATUS "Removing ${folder}/")
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()
