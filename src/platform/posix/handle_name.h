// An open file's name under /proc, which leads to that very file whatever
// has become of its other names: for the calls a descriptor opened for
// searching alone (O_PATH) does not take, and to open a file again.
#pragma once

#include <string>

inline std::string HandleName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }
