// The program started as RunProgram starts it (a new session, no
// terminal), but left running while a test acts on it: signals it, or
// waits until it waits for something.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/child_process.h"

class RunningProgram {
 public:
  // Standard input stays open, with nothing on it, until Finish.
  RunningProgram(const std::string& binary, const std::vector<std::string>& arguments,
                 const std::string& directory);
  ~RunningProgram();  // kills a program still running
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Whether the program came to wait in a system call (a key read, a pipe
  // nobody empties) within `seconds`; false when it ended before.
  bool WaitUntilWaiting(int seconds = 20);
  void Signal(int signal);
  // Closes its input and collects what it wrote until it ends; kills it
  // after `seconds`.
  RunResult Finish(int seconds = 20);

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int errors_ = -1;
  std::string program_;  // as the system names the process
};
