// The built program run as its users' scripts run it: in a new session, so
// that it has no controlling terminal, in a given directory, with the
// signals of a fresh process (none ignored or blocked, whatever the test
// process does). In the foreground with its input given as bytes, or in the
// background with its input read from a file, so that a test can act on it
// while it runs. Either way a program still running at the timeout is killed.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct RunResult {
  int exitCode = -1;  // -1 when a signal ended it
  int signal = 0;
  bool timedOut = false;  // killed at the timeout
  std::string out;        // standard output: the final screen as text lines
  std::string err;        // standard error: the run-time error line
};

// Where the program's standard output goes.
enum class Output {
  kRead,         // into RunResult::out
  kNobodyReads,  // a pipe whose reader is gone, as when the command it was piped into has ended
};

RunResult RunProgram(const std::string& binary, const std::vector<std::string>& arguments,
                     const std::string& directory, const std::string& input = "",
                     int timeoutSeconds = 60, Output output = Output::kRead);

// Standard input with no bytes on it: /dev/null, where no key can ever
// come, or a pseudo-terminal nobody types on, where one still may.
enum class QuietInput { kNull, kTerminal };
RunResult RunProgram(const std::string& binary, const std::vector<std::string>& arguments,
                     const std::string& directory, QuietInput input);

// Standard input `inputFd`, an open description the caller keeps: what the
// program leaves of it unread, the caller reads after it.
RunResult RunProgramOn(const std::string& binary, const std::vector<std::string>& arguments,
                       const std::string& directory, int inputFd);

// A program running in the background. One nobody waited for is killed
// when the object goes.
struct BackgroundProgram {
  BackgroundProgram() = default;
  BackgroundProgram(BackgroundProgram&& other) noexcept;
  BackgroundProgram& operator=(BackgroundProgram&& other) noexcept;
  ~BackgroundProgram();

  // Whether it has ended; WaitForProgram still tells how.
  bool Ended() const;

  pid_t pid = -1;
  // Its standard output and error wait in pipes until WaitForProgram reads
  // them; a pipe holds 64 KiB, far more than a screen.
  int output = -1;
  int errors = -1;
};

// Standard input read from `inputFile`; empty: nothing (/dev/null).
BackgroundProgram StartProgram(const std::string& binary, const std::vector<std::string>& arguments,
                               const std::string& directory, const std::string& inputFile);
RunResult WaitForProgram(BackgroundProgram& program, int timeoutSeconds = 60);
RunResult WaitForProgram(BackgroundProgram&& program, int timeoutSeconds = 60);

// Whether `binary`, started as `program`, came to wait in a system call (a
// key read, a full pipe, a FIFO without reader) within `seconds`; false when
// it ended first. A program that only computes or writes to disk does not
// wait so.
bool WaitUntilWaiting(const BackgroundProgram& program, const std::string& binary,
                      int seconds = 20);

// Microseconds of a monotonic clock, for timing a run.
int64_t NowMicroseconds();
