// What the running program knows of itself: where its executable lies and
// which process it is.
#pragma once

#include <string>

// The full path of the program's executable file; 0, or the system's error
// number when it cannot be found out.
int ExecutablePath(std::string* path);

// The process's number, unique among the processes running now.
long ProcessId();
