// A key already waiting when the copy begins stops the job before the first
// block, and standard error is told what the file written holds; a piece of
// no bytes polls no key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/job_run.h"

namespace {

struct WaitingKeyCase : NamedCase {
  std::vector<std::string> arguments;
  std::string input;
  bool completes;
  std::string createdEmpty;  // the destination created before the abort, or none
  std::string told;          // standard error's line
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
    EXPECT_EQ(run.err, c.told + "\n");
  }
  if (!c.createdEmpty.empty()) {
    EXPECT_TRUE(FileExists(dir / c.createdEmpty));
    EXPECT_EQ(ReadFile(dir / c.createdEmpty), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Abort, WaitingKey,
    ::testing::Values(
        WaitingKeyCase{{"NewDestination"},
                       {"a.dat", "new.dat", "0", "0"},
                       "x",
                       false,
                       "new.dat",
                       "zuplan: aborted by the user: new.dat holds the first 0 bytes of the piece"},
        // Not cut: the old bytes stay.
        WaitingKeyCase{{"SwitchedOverwrite"},
                       {"a.dat", "old.dat", "0", "0", "/P"},
                       "x",
                       false,
                       "",
                       "zuplan: aborted by the user: nothing was written"},
        WaitingKeyCase{{"KeyAfterTheAnswer"},
                       {"a.dat", "old.dat", "5", "10"},
                       "S\nq\n",
                       false,
                       "",
                       "zuplan: aborted by the user: nothing was written"},
        // The temporary file stays behind, and the source is unchanged.
        WaitingKeyCase{
            {"ReplacingJob"},
            {"a.dat", "a.dat", "0", "-1"},
            "S\nx\n",
            false,
            kTemporary,
            "zuplan: aborted by the user: 'ZUPLAN.$$$' holds the first 0 bytes of the piece"},
        WaitingKeyCase{
            {"NothingToCopy"}, {"a.dat", "new.dat", "100000", "0"}, "x", true, "new.dat", ""}),
    CaseName());

}  // namespace
