# Cross-compiling for 64-bit Windows with Debian's mingw-w64, the variant
# with POSIX threads (the C++ library's threads and mutexes need it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZUPLAN_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZUPLAN_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZUPLAN_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ZUPLAN_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ZUPLAN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Built programs run under Wine, the tests among them.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
