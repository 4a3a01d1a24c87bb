// Lets one process see many program endings (FailWith, AbortByUser, the
// run-time error report in the program's words, Ctrl-Break): the end is
// caught and returned, with the in-memory console and disk left to look at.
// Used by the unit tests and the fuzz targets alike.
#pragma once

#include <functional>
#include <string>

struct Ending {
  bool ended = false;  // false when the code returned normally
  int code = 0;
  std::string report;  // the run-time error line, empty for other endings
};

Ending RunToEnd(const std::function<void()>& program);
