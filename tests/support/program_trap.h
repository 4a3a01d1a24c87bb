// Runs a piece of the program that ends the process (FailWith, AbortByUser,
// the run-time error report, Ctrl-Break) inside one test process: the end
// is caught and returned, with the in-memory console and disk left to look at.
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/memory_console.h"
#include "platform/memory_disk.h"

struct Ending {
  bool ended = false;  // false when the code returned normally
  int code = 0;
  std::string report;  // the run-time error line, empty for other endings
};

Ending RunToEnd(const std::function<void()>& program);

// A fresh in-memory console and disk, the built-in catalogue, a job with
// its start values and the flags' defaults, no parameters.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  MemoryConsole console;
  MemoryDisk disk;
};
