// The PC's attributes as Windows keeps them survive a job: set and read
// with the system's own attrib command.
#include <gtest/gtest.h>

#include "support/named_case.h"

#include "e2e/wine_run.h"

namespace {

// One case for both attribute suites: the flags go to Attrib one by one, and letters is what
// AttributeLetters must give after the job. That helper looks for A, S, H and R in this order, so
// +R followed by +H is expected as AHR.
struct KeptCase : NamedCase {
  std::vector<std::string> flags;  // set on the file before the job
  std::string letters;             // attrib's letters after it
};

class SourceAttributes : public ::testing::TestWithParam<KeptCase> {};

TEST_P(SourceAttributes, AreTheSourcesAgainAfterTheJob) {
  const KeptCase& c = GetParam();
  TempDir dir;
  const std::string source = PatternBytes(70000);
  WriteFile(dir / "big.dat", source);
  // Set after the bytes are written, so that a read-only flag cannot hinder WriteFile. An empty
  // list runs no command.
  for (const auto& flag : c.flags) Attrib(dir, flag, "big.dat");
  // Start 100 and count 0, which means up to the end: 70000 - 100 = 69900 bytes to report.
  RunResult run = Zuplan(dir, {"big.dat", "part.dat", "100", "0"});
  ExpectCompleted(run, 69900);
  EXPECT_EQ(AttributeLetters(dir, "big.dat"), c.letters);
  EXPECT_EQ(ReadFile(dir / "part.dat"), source.substr(100));
  EXPECT_EQ(ReadFile(dir / "big.dat"), source);
}

// The Plain case sets nothing and still expects A: a newly written file already shows the archive
// letter, so it leads each expected string.
INSTANTIATE_TEST_SUITE_P(Windows, SourceAttributes,
                         ::testing::Values(KeptCase{{"ReadOnly"}, {"+R"}, "AR"},
                                           KeptCase{{"Hidden"}, {"+H"}, "AH"},
                                           KeptCase{{"System"}, {"+S"}, "AS"},
                                           KeptCase{{"ReadOnlyAndHidden"}, {"+R", "+H"}, "AHR"},
                                           KeptCase{{"Plain"}, {}, "A"}),
                         CaseName());

class AppendedDestination : public ::testing::TestWithParam<KeptCase> {};

// Here the flags go on the destination, which the job must extend in spite of +R.
TEST_P(AppendedDestination, KeepsItsAttributes) {
  const KeptCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "big.dat", PatternBytes(1000));
  WriteFile(dir / "part.dat", "old ");
  for (const auto& flag : c.flags) Attrib(dir, flag, "part.dat");
  // /A appends without asking, so no answer is passed. The 4 old bytes and 10 new ones make 14.
  RunResult run = Zuplan(dir, {"big.dat", "part.dat", "0", "10", "/A"});
  ExpectCompleted(run, 10);
  EXPECT_EQ(AttributeLetters(dir, "part.dat"), c.letters);
  EXPECT_EQ(ReadFile(dir / "part.dat"), "old " + PatternBytes(1000).substr(0, 10));
}

INSTANTIATE_TEST_SUITE_P(Windows, AppendedDestination,
                         ::testing::Values(KeptCase{{"ReadOnly"}, {"+R"}, "AR"},
                                           KeptCase{{"Hidden"}, {"+H"}, "AH"},
                                           KeptCase{{"ReadOnlyAndHidden"}, {"+R", "+H"}, "AHR"}),
                         CaseName());

TEST(Attributes, OverwrittenReadOnlyDestinationEndsArchiveOnly) {
  TempDir dir;
  WriteFile(dir / "big.dat", PatternBytes(1000));
  // These 35 bytes outlast the 10 that the job writes, so a tail left from the old contents would
  // fail the last comparison.
  WriteFile(dir / "part.dat", "old contents, longer than the piece");
  Attrib(dir, "+R", "part.dat");
  Attrib(dir, "+H", "part.dat");
  RunResult run = Zuplan(dir, {"big.dat", "part.dat", "0", "10", "/P"});
  ExpectCompleted(run, 10);
  // Unlike an append, an overwrite must not carry R or H over.
  EXPECT_EQ(AttributeLetters(dir, "part.dat"), "A");
  EXPECT_EQ(ReadFile(dir / "part.dat"), PatternBytes(1000).substr(0, 10));
}

// The answer comes through a pipe; the file that takes the source's place
// carries its attributes, and no temporary file is left.
TEST(Attributes, ReplacingJobAnsweredThroughAPipeKeepsThemAndLeavesNoTemporary) {
  TempDir dir;
  const std::string source = PatternBytes(100000, 4);
  WriteFile(dir / "a.dat", source);
  Attrib(dir, "+R", "a.dat");
  Attrib(dir, "+H", "a.dat");
  // Source and destination are one file, so the job asks first and S agrees. Start 1000 with count
  // -1000 stops 1000 bytes before the end: 100000 - 1000 - 1000 = 98000.
  RunResult run = Zuplan(dir, {"a.dat", "a.dat", "1000", "-1000", "$5A"}, "S");
  ExpectCompleted(run, 98000);
  // Compared inside EXPECT_TRUE, so that a mismatch does not print two strings of 98000 bytes.
  EXPECT_TRUE(ReadFile(dir / "a.dat") == Coded(source.substr(1000, 98000), 0x5A));
  EXPECT_EQ(AttributeLetters(dir, "a.dat"), "AHR");
  EXPECT_FALSE(FileExists(dir / kTemporary));
}

struct TimeCase : NamedCase {
  std::vector<std::string> arguments;
  std::string input;
  std::string kept;  // the file whose time stamp the job keeps
};

class TimeStamps : public ::testing::TestWithParam<TimeCase> {};

// Windows keeps the last-write time to 100 ns: what the job keeps, it keeps
// to that.
TEST_P(TimeStamps, AreKeptTo100Nanoseconds) {
  const TimeCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "a.dat", PatternBytes(70000));
  WriteFile(dir / "b.dat", "old");
  // Stamped after both files are written, since writing would move the time again.
  SetModificationTime(dir / c.kept, 1400000000, 246813579);
  RunResult run = Zuplan(dir, c.arguments, c.input);
  EXPECT_EQ(run.exitCode, 0) << Shown(run);
  struct timespec time = ModificationTime(dir / c.kept);
  EXPECT_EQ(time.tv_sec, 1400000000);
  // 246813579 ns holds 2468135 whole units of 100 ns. The last 79 ns are cut off, not rounded,
  // which would give 246813600.
  EXPECT_EQ(time.tv_nsec, 246813500);
  EXPECT_FALSE(FileExists(dir / kTemporary));
}

// In the first two cases a.dat is both source and destination, and what replaces it must bear the
// old time. In the third, b.dat grows from 3 to 13 bytes and still keeps its time.
INSTANTIATE_TEST_SUITE_P(
    Windows, TimeStamps,
    ::testing::Values(
        TimeCase{{"ReplacedSource"}, {"a.dat", "a.dat", "100", "40000"}, "S", "a.dat"},
        TimeCase{{"ReplacedSourceLowerCaseAnswer"}, {"a.dat", "a.dat", "0", "10"}, "s", "a.dat"},
        TimeCase{{"AppendedDestination"}, {"a.dat", "b.dat", "0", "10"}, "A", "b.dat"}),
    CaseName());

}  // namespace
