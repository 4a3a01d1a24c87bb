// Lets one fuzzing process see many program endings: the end of the program
// becomes an exception that the target catches.
#pragma once

#include <functional>
#include <string>

struct FuzzEnding {
  bool ended = false;  // false when the code returned normally
  int code = 0;
  std::string report;
};

FuzzEnding RunCatchingEnd(const std::function<void()>& program);

// Stops the fuzzer with a message: a property does not hold.
[[noreturn]] void PropertyFailed(const std::string& what);
