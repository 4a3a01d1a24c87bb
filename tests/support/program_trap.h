// A test fixture for pieces of the program that end the process: run them
// inside RunToEnd and look at the in-memory console and disk afterwards.
#pragma once

#include <gtest/gtest.h>

#include "fakes/memory_console.h"
#include "fakes/memory_disk.h"
#include "fakes/program_ending.h"

// A fresh in-memory console and disk, the built-in catalogue, a job with
// its start values and the flags' defaults, no parameters.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  MemoryConsole console;
  MemoryDisk disk;
};
