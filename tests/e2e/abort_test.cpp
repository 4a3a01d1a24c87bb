// A key already waiting when the copy begins stops the job before the first
// block; a piece of no bytes polls no key.
#include <gtest/gtest.h>

#include "e2e/job_run.h"

namespace {

struct WaitingKeyCase : NamedCase {
  std::vector<std::string> arguments;
  std::string input;
  bool completes;
  std::string createdEmpty;  // the destination created before the abort, or none
};

class WaitingKey : public ::testing::TestWithParam<WaitingKeyCase> {};

TEST_P(WaitingKey, AbortsBeforeTheFirstBlock) {
  const WaitingKeyCase& c = GetParam();
  TempDir dir;
  const std::string source = PatternBytes(100000);
  WriteFile(dir / "a.dat", source);
  WriteFile(dir / "old.dat", "old contents");
  RunResult run = Zuplan(dir, c.arguments, c.input);
  EXPECT_EQ(ReadFile(dir / "a.dat"), source);
  EXPECT_EQ(ReadFile(dir / "old.dat"), "old contents");
  if (c.completes) {
    ExpectCompleted(run, 0);
  } else {
    ExpectAborted(run);
  }
  if (!c.createdEmpty.empty()) {
    EXPECT_TRUE(FileExists(dir / c.createdEmpty));
    EXPECT_EQ(ReadFile(dir / c.createdEmpty), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Abort, WaitingKey,
    ::testing::Values(
        WaitingKeyCase{{"NewDestination"}, {"a.dat", "new.dat", "0", "0"}, "x", false, "new.dat"},
        // Not cut: the old bytes stay.
        WaitingKeyCase{{"SwitchedOverwrite"}, {"a.dat", "old.dat", "0", "0", "/P"}, "x", false, ""},
        WaitingKeyCase{{"KeyAfterTheAnswer"}, {"a.dat", "old.dat", "5", "10"}, "S\nq\n", false, ""},
        // The temporary file stays behind, and the source is unchanged.
        WaitingKeyCase{
            {"ReplacingJob"}, {"a.dat", "a.dat", "0", "-1"}, "S\nx\n", false, kTemporary},
        WaitingKeyCase{
            {"NothingToCopy"}, {"a.dat", "new.dat", "100000", "0"}, "x", true, "new.dat"}),
    CaseName());

}  // namespace
