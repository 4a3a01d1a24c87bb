// Runs the built program as its users' scripts do: in a new session, so it
// has no controlling terminal, with standard input given.
#pragma once

#include <string>
#include <vector>

struct RunResult {
  int exitCode = -1;   // -1 when a signal ended it
  int signal = 0;
  std::string out;     // standard output: the final screen as text lines
  std::string err;     // standard error: the run-time error line
};

RunResult RunProgram(const std::string& binary, const std::vector<std::string>& arguments,
                     const std::string& directory, const std::string& input = "",
                     int timeoutSeconds = 60);

// Standard input with no bytes on it: /dev/null, where no key can ever
// come, or a pipe held open until the program ends, where one still may.
enum class QuietInput { kNull, kOpenPipe };
RunResult RunProgram(const std::string& binary, const std::vector<std::string>& arguments,
                     const std::string& directory, QuietInput input);
