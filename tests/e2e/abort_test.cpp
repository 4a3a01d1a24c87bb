// Bytes waiting on a standard input that is no terminal are no key: the
// copy goes on to its end, and only the questions' lines are read.
#include <gtest/gtest.h>

#include "e2e/job_run.h"

namespace {

struct WaitingBytesCase : NamedCase {
  std::vector<std::string> arguments;
  std::string input;
  std::string destination;
  std::string piece;  // what the destination holds after the job
};

class WaitingBytes : public ::testing::TestWithParam<WaitingBytesCase> {};

TEST_P(WaitingBytes, AreNoKeyPressed) {
  const WaitingBytesCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "a.dat", "0123456789");
  WriteFile(dir / "old.dat", "old contents");
  RunResult run = Zuplan(dir, c.arguments, c.input);
  ExpectCompleted(run, static_cast<int64_t>(c.piece.size()));
  EXPECT_EQ(ReadFile(dir / c.destination), c.piece);
  EXPECT_FALSE(FileExists(dir / kTemporary));
}

INSTANTIATE_TEST_SUITE_P(
    Script, WaitingBytes,
    ::testing::Values(
        WaitingBytesCase{
            {"NewDestination"}, {"a.dat", "new.dat", "0", "0"}, "x", "new.dat", "0123456789"},
        WaitingBytesCase{
            {"SwitchedOverwrite"}, {"a.dat", "old.dat", "2", "3", "/P"}, "x\n", "old.dat", "234"},
        WaitingBytesCase{
            {"LineAfterTheAnswer"}, {"a.dat", "old.dat", "5", "0"}, "S\nq\n", "old.dat", "56789"},
        WaitingBytesCase{
            {"ReplacingJob"}, {"a.dat", "a.dat", "0", "-1"}, "S\n\n", "a.dat", "012345678"}),
    CaseName());

}  // namespace
