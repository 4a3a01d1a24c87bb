// What the running program knows of itself: where its executable lies,
// which process it is, and which system's build it is.
#pragma once

#include <string>
#include <string_view>

// The full path of the program's executable file; 0, or the system's error
// number when it cannot be found out.
int ExecutablePath(std::string* path);

// The process's number, unique among the processes running now.
long ProcessId();

// The characters that end a directory's name in a path.
std::string_view PathSeparators();

// Follows the version text in the title line: the system the build is for.
std::string_view SystemCredit();
