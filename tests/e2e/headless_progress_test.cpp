// Without a terminal nothing is drawn while the program runs: a copy long
// enough for the progress row leaves none of it in the final screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "e2e/job_run.h"

namespace {

TEST(HeadlessProgress, TheFinalScreenHoldsNoProgressText) {
  TempDir dir;
  WriteFile(dir / "sparse.bin", "");
  // Holes: read as zeros, with a key check before every block.
  ASSERT_EQ(::truncate((dir / "sparse.bin").c_str(), 2LL << 30), 0);
  const auto start = std::chrono::steady_clock::now();
  RunResult run = RunProgram(ZUPLAN_BINARY, {"sparse.bin", "/dev/null", "0", "0", "/P"}, dir.path(),
                             QuietInput::kTerminal);
  const auto took = std::chrono::steady_clock::now() - start;
  ExpectCompleted(run, 2LL << 30);
  EXPECT_EQ(run.out.find(" left"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find(" of "), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("GiB"), std::string::npos) << run.out;
  if (took < std::chrono::milliseconds(600)) {
    GTEST_SKIP() << "the copy was over before a terminal would have shown the row";
  }
}

}  // namespace
