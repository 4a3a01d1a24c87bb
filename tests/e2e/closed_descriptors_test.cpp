// Started with standard input, output or error closed, the program opens no
// file on their numbers: its screen and its error line go nowhere, never
// into a data file.
#include <gtest/gtest.h>

#include "e2e/job_run.h"

namespace {

struct ClosedCase : NamedCase {
  std::string line;
  int exitCode;
  bool pieceWritten;  // into "out"
  bool screenSeen;    // standard output open, so the final screen arrives
};

class ClosedDescriptors : public ::testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedDescriptors, LeaveTheSourceAlone) {
  const ClosedCase& c = GetParam();
  TempDir dir;
  const std::string source = PatternBytes(3000000);
  WriteFile(dir / "f", source);
  RunResult run = ZuplanThroughShell(dir, c.line);
  EXPECT_EQ(run.exitCode, c.exitCode) << Shown(run);
  EXPECT_TRUE(ReadFile(dir / "f") == source) << "the source was written into";
  if (c.pieceWritten) {
    EXPECT_TRUE(ReadFile(dir / "out") == source.substr(0, 2000000)) << "the destination is wrong";
  }
  if (c.screenSeen && c.exitCode == 0) {
    EXPECT_EQ(ScreenRow(run.out, 5), CompletionRow(2000000)) << Shown(run);
  } else if (!c.screenSeen) {
    EXPECT_EQ(run.out, "");
  }
}

// Closed, a number would be taken by the language file, the source or the
// destination, in that order, and the final screen or the error report
// written into it.
INSTANTIATE_TEST_SUITE_P(
    Closed, ClosedDescriptors,
    ::testing::Values(
        ClosedCase{{"Input"}, "f out 0 2000000 <&-", 0, true, true},
        ClosedCase{{"Output"}, "f out 0 2000000 >&-", 0, true, false},
        ClosedCase{{"Error"}, "f out 0 2000000 2>&-", 0, true, true},
        ClosedCase{{"InputAndOutput"}, "f out 0 2000000 <&- >&-", 0, true, false},
        ClosedCase{{"All"}, "f out 0 2000000 <&- >&- 2>&-", 0, true, false},
        ClosedCase{
            {"ErrorReportWithInputAndOutputClosed"}, "f out 0 9999999 <&- >&-", 3, false, false},
        ClosedCase{{"RunTimeErrorWithInputAndErrorClosed"},
                   "f /dev/full 0 0 /P <&- 2>&-",
                   101,
                   false,
                   true},
        ClosedCase{
            {"RunTimeErrorWithAllClosed"}, "f /dev/full 0 0 /P <&- >&- 2>&-", 101, false, false}),
    CaseName());

// A closed standard input is an input that has ended: the question gets no
// answer, and nothing is read from a file in its place.
TEST(ClosedDescriptors, ClosedInputAnswersNoQuestion) {
  TempDir dir;
  const std::string source = PatternBytes(1000);
  WriteFile(dir / "f", source);
  WriteFile(dir / "old", "old contents");
  RunResult run = ZuplanThroughShell(dir, "f old 0 100 <&-");
  ExpectBrokenAt(run, kDestinationQuestion);
  EXPECT_EQ(ReadFile(dir / "old"), "old contents");
  EXPECT_EQ(ReadFile(dir / "f"), source);
}

}  // namespace
