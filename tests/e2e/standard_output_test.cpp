// Standard output without a terminal: where the final screen goes when the
// job's own data go there, and what a final screen, the help or the version
// that cannot be written means.
#include <gtest/gtest.h>
#include <unistd.h>

#include "e2e/job_run.h"

namespace {

// The pipe the test reads standard output from, named as the destination.
TEST(DestinationOnStandardOutput, APipeGetsThePieceAloneAndStandardErrorTheScreen) {
  TempDir dir;
  const std::string source = PatternBytes(5000);
  WriteFile(dir / "f", source);
  RunResult run = Zuplan(dir, {"f", "/dev/stdout", "0", "1000", "/P"});
  EXPECT_EQ(run.exitCode, 0) << Shown(run);
  EXPECT_TRUE(run.out == source.substr(0, 1000)) << Shown(run);
  EXPECT_EQ(ScreenRow(run.err, 5), CompletionRow(1000)) << Shown(run);
}

struct SameFileCase : NamedCase {
  std::string line;
  std::string before;  // what part.bin holds before the run
  std::string after;   // ... and after it, the piece being "P"
};

class DestinationIsStandardOutputsFile : public ::testing::TestWithParam<SameFileCase> {};

TEST_P(DestinationIsStandardOutputsFile, GetsThePieceAlone) {
  const SameFileCase& c = GetParam();
  TempDir dir;
  const std::string source = PatternBytes(5000);
  WriteFile(dir / "f", source);
  WriteFile(dir / "part.bin", c.before);
  RunResult run = ZuplanThroughShell(dir, c.line);
  EXPECT_EQ(run.exitCode, 0) << Shown(run);
  std::string expected = c.after;
  expected.replace(expected.find('P'), 1, source.substr(0, 1000));
  EXPECT_TRUE(ReadFile(dir / "part.bin") == expected) << ReadFile(dir / "part.bin").size();
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ScreenRow(run.err, 5), CompletionRow(1000)) << Shown(run);
}

INSTANTIATE_TEST_SUITE_P(
    StandardOutput, DestinationIsStandardOutputsFile,
    ::testing::Values(SameFileCase{{"DevStdout"}, "f /dev/stdout 0 1000 /P > part.bin", "", "P"},
                      SameFileCase{{"ByItsName"}, "f part.bin 0 1000 /P > part.bin", "", "P"},
                      SameFileCase{
                          {"Appended"}, "f part.bin 0 1000 /A >> part.bin", "head", "headP"}),
    CaseName());

const std::string kFullReport =
    "zuplan: standard output: No space left on device (run-time error 101)\n";

struct LostScreenCase : NamedCase {
  std::string line;
  std::string piece;  // what part.bin holds afterwards; "-" for no file
};

class LostFinalScreen : public ::testing::TestWithParam<LostScreenCase> {};

TEST_P(LostFinalScreen, IsAFailedWrite) {
  const LostScreenCase& c = GetParam();
  if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  TempDir dir;
  WriteFile(dir / "f", "0123456789");
  RunResult run = ZuplanThroughShell(dir, c.line + " > /dev/full");
  EXPECT_EQ(run.exitCode, 101) << Shown(run);
  // One report: the run-time error path writes the screen once, at most.
  EXPECT_EQ(run.err, kFullReport);
  if (c.piece == "-") EXPECT_FALSE(FileExists(dir / "part.bin"));
  else EXPECT_EQ(ReadFile(dir / "part.bin"), c.piece);
}

INSTANTIATE_TEST_SUITE_P(
    StandardOutput, LostFinalScreen,
    ::testing::Values(LostScreenCase{{"Help"}, "/?", "-"},
                      LostScreenCase{{"CompletedJob"}, "f part.bin 2 5", "23456"},
                      LostScreenCase{{"ErrorReport"}, "none part.bin 0 0", "-"}),
    CaseName());

// Screen text into a pipe whose reader left before the program started, as
// in `zuplan --version | true`: no signal ends the program. The help and the
// version, whose work is that text, end with the code a shell shows for the
// closed pipe's signal; a job's own code and line stand, and only the screen
// is lost. A full device and a destination on the pipe stay failed writes.
// Every run must end so, not only most.
struct ClosedPipeCase : NamedCase {
  std::string line;
  int runs;
  int exitCode;
  std::string report;          // standard error, after the screen if it goes there
  bool screenOnStandardError;  // the destination is standard output
  bool pieceInPlace;           // part.bin holds the whole source; else there is none
};

class ScreenIntoAClosedPipe : public ::testing::TestWithParam<ClosedPipeCase> {};

TEST_P(ScreenIntoAClosedPipe, LosesTheScreenAlone) {
  const ClosedPipeCase& c = GetParam();
  if (c.line.find("/dev/full") != std::string::npos && !FileExists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full here";
  }
  TempDir dir;
  const std::string source = PatternBytes(100000);
  WriteFile(dir / "f", source);
  for (int attempt = 1; attempt <= c.runs; ++attempt) {
    SCOPED_TRACE("run " + std::to_string(attempt) + " of " + std::to_string(c.runs));
    ::unlink((dir / "part.bin").c_str());
    RunResult run = ZuplanThroughShell(dir, c.line, "", Output::kNobodyReads);
    ASSERT_EQ(run.signal, 0) << Shown(run);
    ASSERT_EQ(run.exitCode, c.exitCode) << Shown(run);
    if (c.screenOnStandardError) {
      ASSERT_NE(ScreenRow(run.err, 2).find("Zuplanero"), std::string::npos) << Shown(run);
      ASSERT_GT(run.err.size(), c.report.size()) << Shown(run);
      ASSERT_EQ(run.err.substr(run.err.size() - c.report.size()), c.report) << Shown(run);
    } else {
      ASSERT_EQ(run.err, c.report) << Shown(run);
    }
    if (c.pieceInPlace) ASSERT_TRUE(ReadFile(dir / "part.bin") == source);
    else ASSERT_FALSE(FileExists(dir / "part.bin"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    StandardOutput, ScreenIntoAClosedPipe,
    ::testing::Values(
        ClosedPipeCase{{"Version"}, "--version", 20, 141, "", false, false},
        ClosedPipeCase{{"Help"}, "--help", 20, 141, "", false, false},
        ClosedPipeCase{{"CompletedJob"}, "f part.bin 0 0 /P", 5, 0, "", false, true},
        ClosedPipeCase{{"ErrorReport"},
                       "none part.bin 0 0",
                       5,
                       2,
                       "zuplan: none: No such file or directory\n",
                       false,
                       false},
        ClosedPipeCase{
            {"HelpIntoAFullDevice"}, "--help > /dev/full", 1, 101, kFullReport, false, false},
        ClosedPipeCase{{"DevStdout"},
                       "f /dev/stdout 0 0 /P",
                       5,
                       101,
                       "zuplan: /dev/stdout: Broken pipe (run-time error 101)\n",
                       true,
                       false}),
    CaseName());

// The destination is standard output's file, which fills: the screen goes to
// standard error once, and the run-time error report follows it once.
TEST(LostFinalScreen, FullDestinationOnStandardOutputIsReportedOnce) {
  if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  TempDir dir;
  WriteFile(dir / "f", "0123456789");
  RunResult run = ZuplanThroughShell(dir, "f /dev/full 0 0 /P > /dev/full");
  EXPECT_EQ(run.exitCode, 101) << Shown(run);
  const std::string status = "Grabando... Pulse cualquier tecla para abortar...";
  size_t shown = run.err.find(status);
  ASSERT_NE(shown, std::string::npos) << Shown(run);
  EXPECT_EQ(run.err.find(status, shown + 1), std::string::npos) << Shown(run);
  const std::string report = "zuplan: /dev/full: No space left on device (run-time error 101)\n";
  ASSERT_GE(run.err.size(), report.size());
  EXPECT_EQ(run.err.substr(run.err.size() - report.size()), report) << Shown(run);
  EXPECT_EQ(run.err.find("run-time error"),
            run.err.size() - report.size() + report.find("run-time error"))
      << Shown(run);
}

}  // namespace
