// Outputs that take no more. A medium that fills up, or a file-size limit,
// while the piece is written: a run-time error, never the completion report,
// and a source that stays whole.
#include <gtest/gtest.h>
#include "e2e/job_run.h"
#include "e2e/small_disk.h"

namespace {

// One line on standard error, naming the file written to.
void ExpectWriteError(const RunResult& run, const std::string& destination,
                      const std::string& reason = "No space left on device") {
  EXPECT_EQ(run.exitCode, 101) << Shown(run);
  EXPECT_EQ(run.err, "zuplan: " + destination + ": " + reason + " (run-time error 101)\n")
      << Shown(run);
  EXPECT_EQ(run.out.find("Se han copiado"), std::string::npos) << Shown(run);
}

TEST(FullDisk, DeviceThatIsAlwaysFullGivesRunTimeError101) {
  if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  TempDir dir;
  const std::string source = PatternBytes(100000);
  WriteFile(dir / "big.dat", source);
  ExpectWriteError(Zuplan(dir, {"big.dat", "/dev/full", "0", "0", "/P"}), "/dev/full");
  EXPECT_TRUE(ReadFile(dir / "big.dat") == source);
}

// The write that passes the limit fails; the limit's signal does not end
// the program before it can tell.
TEST(FullDisk, FileSizeLimitGivesRunTimeError101) {
  TempDir dir;
  const std::string source = PatternBytes(1 << 20);
  WriteFile(dir / "big.dat", source);
  RunResult run = RunProgram(
      "/bin/sh",
      {"-c", "ulimit -f 128 && exec \"$0\" \"$@\"", ZUPLAN_BINARY, "big.dat", "part.dat", "0", "0"},
      dir.path());
  EXPECT_EQ(run.signal, 0) << Shown(run);
  ExpectWriteError(run, "part.dat", "File too large");
  const std::string written = ReadFile(dir / "part.dat");
  EXPECT_LT(written.size(), source.size());
  EXPECT_TRUE(written == source.substr(0, written.size()));
  EXPECT_TRUE(ReadFile(dir / "big.dat") == source);
}

TEST_F(SmallDisk, DestinationTooSmallForThePieceGivesRunTimeError101) {
  const std::string source = PatternBytes(200000);
  WriteFile(dir_ / "big.dat", source);
  ExpectWriteError(Zuplan(dir_, {"big.dat", "small/part.dat", "0", "0"}), "small/part.dat");
  EXPECT_TRUE(ReadFile(dir_ / "big.dat") == source);
}

TEST_F(SmallDisk, ReplacingJobThatDoesNotFitLeavesTheSourceWhole) {
  // The source fits; a second copy of it beside it does not.
  const std::string source = PatternBytes(40000);
  WriteFile(small() + "/a.dat", source);
  SetModificationTime(small() + "/a.dat", 1500000000, 13579);
  RunResult run = RunProgram(ZUPLAN_BINARY, {"a.dat", "a.dat", "0", "0"}, small(), "S");
  ExpectWriteError(run, "'ZUPLAN.$$$'");
  EXPECT_TRUE(ReadFile(small() + "/a.dat") == source);
  EXPECT_EQ(ModificationTime(small() + "/a.dat").tv_nsec, 13579);
}

}  // namespace
