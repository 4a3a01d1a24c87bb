// Attributes and time stamps of the source and the destination after a job.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include "e2e/job_run.h"

namespace {

// Lets the appended case below ask that nobody may write, without fixing the read and execute
// bits.
constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

TEST(Attributes, ReadOnlySourceIsUsedAndStaysReadOnly) {
  TempDir dir;
  const std::string source = PatternBytes(1000);
  WriteFile(dir / "big.dat", source);
  ASSERT_EQ(chmod((dir / "big.dat").c_str(), 0444), 0);
  // Set after the write and the chmod, since writing the file would move its time again. The nine
  // uneven digits of nanoseconds would show a time put back at microsecond precision, which would
  // end in 000.
  SetModificationTime(dir / "big.dat", 1300000000, 987654321);
  RunResult run = Zuplan(dir, {"big.dat", "part.dat", "0", "500"});
  ExpectCompleted(run, 500);
  EXPECT_EQ(ReadFile(dir / "part.dat"), source.substr(0, 500));
  EXPECT_EQ(Mode(dir / "big.dat"), 0444u);
  EXPECT_EQ(ReadFile(dir / "big.dat"), source);
  EXPECT_EQ(ModificationTime(dir / "big.dat").tv_nsec, 987654321);
}

// The expected end is stated in appended and not worked out from switchText, so a new row has to
// keep the two in step.
struct ReadOnlyDestinationCase : NamedCase {
  std::string switchText;
  bool appended;
};

class ReadOnlyDestination : public ::testing::TestWithParam<ReadOnlyDestinationCase> {};

// Overwritten, it ends archive-only, so writable; appended to, it gets its
// read-only attribute back.
TEST_P(ReadOnlyDestination, IsWrittenAndEndsAsItShould) {
  const ReadOnlyDestinationCase& c = GetParam();
  TempDir dir;
  const std::string source = PatternBytes(1000);
  WriteFile(dir / "big.dat", source);
  WriteFile(dir / "part.dat", "old bytes, more than ten");
  ASSERT_EQ(chmod((dir / "part.dat").c_str(), 0444), 0);
  // Start 20 and count 10 take bytes 20 to 29 of the source. The old contents are 24 bytes, so an
  // overwrite that failed to cut the file would leave 14 of them behind the piece.
  RunResult run = Zuplan(dir, {"big.dat", "part.dat", "20", "10", c.switchText});
  ExpectCompleted(run, 10);
  const std::string piece = source.substr(20, 10);
  if (c.appended) {
    EXPECT_EQ(ReadFile(dir / "part.dat"), "old bytes, more than ten" + piece);
    EXPECT_EQ(Mode(dir / "part.dat") & kWriteBits, 0u);
  } else {
    EXPECT_EQ(ReadFile(dir / "part.dat"), piece);
    EXPECT_EQ(Mode(dir / "part.dat"), 0644u);
  }
}

INSTANTIATE_TEST_SUITE_P(Attributes, ReadOnlyDestination,
                         ::testing::Values(ReadOnlyDestinationCase{{"Overwritten"}, "/P", false},
                                           ReadOnlyDestinationCase{{"Appended"}, "/A", true}),
                         CaseName());

struct TimeStampCase : NamedCase {
  std::vector<std::string> switches;
  std::string input;
  // Chooses the check: equality to the nanosecond when true, merely a later second when false.
  bool keepsTime;
  bool throughLink;  // the destination named by a link there from the start
};

class DestinationTimeStamp : public ::testing::TestWithParam<TimeStampCase> {};

TEST_P(DestinationTimeStamp, IsKeptExactlyOnlyWhenAppendedTo) {
  const TimeStampCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "big.dat", PatternBytes(1000));
  WriteFile(dir / "part.dat", "old");
  // Long past, so that a write by the job moves the time visibly forward and a restored time can't
  // be mistaken for a fresh one.
  SetModificationTime(dir / "part.dat", 1234567890, 123456789);
  if (c.throughLink) {
    // The target is relative and resolves in the link's own folder. The time is later read from
    // part.dat itself, so a job that restored the time of the link instead would fail.
    ASSERT_EQ(symlink("part.dat", (dir / "link.dat").c_str()), 0);
  }
  std::vector<std::string> arguments = {"big.dat", c.throughLink ? "link.dat" : "part.dat", "0",
                                        "100"};
  arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
  ExpectCompleted(Zuplan(dir, arguments, c.input), 100);
  struct timespec time = ModificationTime(dir / "part.dat");
  if (c.keepsTime) {
    EXPECT_EQ(time.tv_sec, 1234567890);
    EXPECT_EQ(time.tv_nsec, 123456789);
  } else {
    EXPECT_GT(time.tv_sec, 1234567890);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, DestinationTimeStamp,
    ::testing::Values(TimeStampCase{{"SwitchA"}, {"/A"}, "", true, false},
                      TimeStampCase{{"AnswerA"}, {}, "A", true, false},
                      TimeStampCase{{"SwitchAThroughALink"}, {"/A"}, "", true, true},
                      TimeStampCase{{"Overwritten"}, {"/P"}, "", false, false}),
    CaseName());

// user.DOSATTRIB as Wine writes it, and as Samba does (text, NUL, binary).
class AppendedDosAttribute : public ::testing::TestWithParam<std::string> {};

// Appended to, the destination gets back the attributes it had: the value
// stays byte for byte as it was.
TEST_P(AppendedDosAttribute, StaysByteForByte) {
  const std::string& value = GetParam();
  TempDir dir;
  WriteFile(dir / "big.dat", PatternBytes(1000));
  WriteFile(dir / "part.dat", "old");
  // The size is passed separately because a value may hold NULs; the comparison after the job uses
  // the returned length for the same reason.
  if (setxattr((dir / "part.dat").c_str(), "user.DOSATTRIB", value.data(), value.size(), 0) != 0) {
    GTEST_SKIP() << "the temporary file system keeps no user extended attributes";
  }
  ExpectCompleted(Zuplan(dir, {"big.dat", "part.dat", "0", "10", "/A"}), 10);
  char after[64];
  ssize_t n = getxattr((dir / "part.dat").c_str(), "user.DOSATTRIB", after, sizeof after);
  ASSERT_GE(n, 0) << "the attribute is gone";
  EXPECT_EQ(std::string(after, static_cast<size_t>(n)), value);
}

// The length 7 is needed: built from the literal alone, the string would stop at the first NUL and
// hold 3 bytes.
INSTANTIATE_TEST_SUITE_P(Attributes, AppendedDosAttribute,
                         ::testing::Values(std::string("0x6"), std::string("0x2\0\3\0\1\0", 7)),
                         [](const auto& test) {
                           // The values can't serve as test names, which take letters, digits and
                           // underscores, so the size tells them apart: 3 bytes against 7. Another
                           // value needs a branch of its own here, or two tests would share a
                           // name.
                           return std::string(test.param.size() == 3 ? "WineText" : "SambaValue");
                         });

}  // namespace
