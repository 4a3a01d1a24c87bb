// ORIGEN and DESTINO naming one file: the piece replaces the source, after
// the question through the temporary file, or with switch S in place.
#include <gtest/gtest.h>
#include <unistd.h>

#include "e2e/job_run.h"

namespace {

enum class Outcome { kReplaced, kAborted, kBroken };

struct SameFileCase : NamedCase {
  std::string input;
  Outcome outcome;
};

class SameFileQuestion : public ::testing::TestWithParam<SameFileCase> {};

TEST_P(SameFileQuestion, ReplacesTheSourceOnlyOnYes) {
  const SameFileCase& c = GetParam();
  TempDir dir;
  const std::string source = PatternBytes(70000);
  WriteFile(dir / "a.dat", source);
  SetModificationTime(dir / "a.dat", 1400000000, 246813579);
  RunResult run = Zuplan(dir, {"a.dat", "a.dat", "100", "40000"}, c.input);
  switch (c.outcome) {
    case Outcome::kReplaced: {
      ExpectCompleted(run, 40000);
      EXPECT_TRUE(ReadFile(dir / "a.dat") == source.substr(100, 40000));
      // The file that replaces the source carries its time stamp.
      struct timespec time = ModificationTime(dir / "a.dat");
      EXPECT_EQ(time.tv_sec, 1400000000);
      EXPECT_EQ(time.tv_nsec, 246813579);
      break;
    }
    case Outcome::kAborted:
      ExpectAborted(run);
      EXPECT_TRUE(ReadFile(dir / "a.dat") == source);
      break;
    case Outcome::kBroken:
      ExpectBrokenAt(run, kSameFileQuestion);
      EXPECT_TRUE(ReadFile(dir / "a.dat") == source);
      break;
  }
  EXPECT_FALSE(FileExists(dir / kTemporary));
}

INSTANTIATE_TEST_SUITE_P(
    Replace, SameFileQuestion,
    ::testing::Values(SameFileCase{{"S"}, "S", Outcome::kReplaced},
                      // A line answers: its end goes with the answer, so that it does not
                      // wait as a key that aborts the copy.
                      SameFileCase{{"LineS"}, "S\n", Outcome::kReplaced},
                      SameFileCase{{"LineSCrLf"}, "S\r\n", Outcome::kReplaced},
                      SameFileCase{{"RefusedLineThenS"}, "x\nS\n", Outcome::kReplaced},
                      SameFileCase{{"LineBeginningWithS"}, "Sure\n", Outcome::kReplaced},
                      SameFileCase{{"LowerS"}, "s", Outcome::kReplaced},
                      SameFileCase{{"N"}, "N", Outcome::kAborted},
                      SameFileCase{{"LowerN"}, "n", Outcome::kAborted},
                      // A written sequence is no key (Del), and no answer.
                      SameFileCase{{"DelIsNoAnswer"}, "\x1b[3~\nN\n", Outcome::kAborted},
                      SameFileCase{{"OtherKeysThenS"}, "xA1 \n\rz\nS\n", Outcome::kReplaced},
                      SameFileCase{{"OtherKeysThenN"}, "qP\nN", Outcome::kAborted},
                      // Esc is no answer here: the program is still waiting when input ends.
                      SameFileCase{{"EscIgnored"}, "\x1b", Outcome::kBroken},
                      SameFileCase{{"KeysThenEscIgnored"}, "xyA\n\x1b\n", Outcome::kBroken},
                      SameFileCase{{"EndOfInput"}, "", Outcome::kBroken}),
    CaseName());

// The file that replaces the source keeps its permission bits: read-only
// stays read-only, an executable stays executable, a private file private,
// and the set-user, set-group and sticky bits stay.
class ReplacedPermissions : public ::testing::TestWithParam<mode_t> {};

TEST_P(ReplacedPermissions, AreTheSourcesOwn) {
  const mode_t mode = GetParam();
  TempDir dir;
  const std::string source = PatternBytes(1000);
  WriteFile(dir / "a.dat", source);
  ASSERT_EQ(chmod((dir / "a.dat").c_str(), mode), 0);
  RunResult run = Zuplan(dir, {"a.dat", "a.dat", "0", "-500"}, "S");
  ExpectCompleted(run, 500);
  EXPECT_EQ(ReadFile(dir / "a.dat"), source.substr(0, 500));
  EXPECT_EQ(Mode(dir / "a.dat"), mode);
  EXPECT_FALSE(FileExists(dir / kTemporary));
}

INSTANTIATE_TEST_SUITE_P(Replace, ReplacedPermissions,
                         ::testing::Values(0444, 0555, 0755, 0600, 0640, 0604, 02750, 04755,
                                           01755));

// Root replacing another user's file leaves it that user's, set-group bit
// and all: the owner is given before the bits, which a change of owner clears.
// The owner and the group are different numbers, so that neither stands in
// for the other.
TEST(Replace, ReplacedSourceKeepsItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  TempDir dir;
  const std::string source = PatternBytes(1000);
  WriteFile(dir / "a.dat", source);
  ASSERT_EQ(chown((dir / "a.dat").c_str(), 65534, 65533), 0);
  ASSERT_EQ(chmod((dir / "a.dat").c_str(), 02750), 0);
  RunResult run = Zuplan(dir, {"a.dat", "a.dat", "10", "0"}, "S");
  ExpectCompleted(run, 990);
  EXPECT_EQ(ReadFile(dir / "a.dat"), source.substr(10));
  struct stat info {};
  ASSERT_EQ(stat((dir / "a.dat").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65533u);
  EXPECT_EQ(Mode(dir / "a.dat"), 02750u);
}

struct InPlaceCase : NamedCase {
  std::string destination;
  std::vector<std::string> switches;
  std::string input;
  bool appended;
};

class InPlace : public ::testing::TestWithParam<InPlaceCase> {};

// One file opened twice; no temporary file. The piece is read ahead of
// where it is written, over more than one block.
TEST_P(InPlace, WritesThePieceIntoTheFileItself) {
  const InPlaceCase& c = GetParam();
  TempDir dir;
  const std::string source = PatternBytes(70000, 5);
  WriteFile(dir / "a.dat", source);
  std::vector<std::string> arguments = {"a.dat", c.destination, "100", "0"};
  arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
  RunResult run = Zuplan(dir, arguments, c.input);
  ExpectCompleted(run, 69900);
  const std::string piece = source.substr(100);
  EXPECT_TRUE(ReadFile(dir / "a.dat") == (c.appended ? source + piece : piece));
  EXPECT_FALSE(FileExists(dir / kTemporary));
}

INSTANTIATE_TEST_SUITE_P(
    Replace, InPlace,
    ::testing::Values(InPlaceCase{{"SwitchSAndP"}, "a.dat", {"/S", "/P"}, "", false},
                      InPlaceCase{{"SwitchSAnswerS"}, "a.dat", {"/S"}, "S", false},
                      InPlaceCase{{"SwitchSAnswerA"}, "a.dat", {"-S"}, "a", true},
                      InPlaceCase{{"SwitchSAndA"}, "a.dat", {"S", "/A"}, "", true},
                      // Two names for one file are not the same name: no same-file question.
                      InPlaceCase{{"OtherNameForTheFile"}, "./a.dat", {"/P"}, "", false}),
    CaseName());

TEST(Replace, SwitchSStillAsksAboutTheDestination) {
  TempDir dir;
  const std::string source = PatternBytes(1000);
  WriteFile(dir / "a.dat", source);
  RunResult run = Zuplan(dir, {"a.dat", "a.dat", "0", "10", "/S"});
  ExpectBrokenAt(run, kDestinationQuestion);
  EXPECT_EQ(ReadFile(dir / "a.dat"), source);
}

struct LeftoverCase : NamedCase {
  std::vector<std::string> switches;
  std::string input;
  enum { kPieceAlone, kAfterLeftover, kAborted, kBroken } outcome;
};

class LeftoverTemporary : public ::testing::TestWithParam<LeftoverCase> {};

// A temporary file left by an aborted job is an existing destination.
TEST_P(LeftoverTemporary, IsAskedAboutAsAnExistingDestination) {
  const LeftoverCase& c = GetParam();
  TempDir dir;
  const std::string source = PatternBytes(1000);
  WriteFile(dir / "a.dat", source);
  WriteFile(dir / kTemporary, "LEFTOVER");
  std::vector<std::string> arguments = {"a.dat", "a.dat", "100", "300"};
  arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
  RunResult run = Zuplan(dir, arguments, c.input);
  const std::string piece = source.substr(100, 300);
  switch (c.outcome) {
    case LeftoverCase::kPieceAlone:
    case LeftoverCase::kAfterLeftover:
      ExpectCompleted(run, 300);
      EXPECT_EQ(ReadFile(dir / "a.dat"),
                c.outcome == LeftoverCase::kPieceAlone ? piece : "LEFTOVER" + piece);
      EXPECT_FALSE(FileExists(dir / kTemporary));
      break;
    case LeftoverCase::kAborted:
    case LeftoverCase::kBroken:
      if (c.outcome == LeftoverCase::kAborted) ExpectAborted(run);
      else ExpectBrokenAt(run, kDestinationQuestion);
      EXPECT_EQ(ReadFile(dir / "a.dat"), source);
      EXPECT_EQ(ReadFile(dir / kTemporary), "LEFTOVER");
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Replace, LeftoverTemporary,
    ::testing::Values(LeftoverCase{{"Overwritten"}, {}, "S\nS\n", LeftoverCase::kPieceAlone},
                      LeftoverCase{{"AppendedTo"}, {}, "S\na\n", LeftoverCase::kAfterLeftover},
                      LeftoverCase{{"EscAborts"}, {}, "S\n\x1b", LeftoverCase::kAborted},
                      LeftoverCase{{"QuestionWaits"}, {}, "S", LeftoverCase::kBroken},
                      LeftoverCase{{"SwitchP"}, {"/P"}, "S", LeftoverCase::kPieceAlone},
                      LeftoverCase{{"SwitchA"}, {"/A"}, "S", LeftoverCase::kAfterLeftover}),
    CaseName());

struct PlantedLinkCase : NamedCase {
  std::vector<std::string> switches;
  bool targetExists;
};

class PlantedLink : public ::testing::TestWithParam<PlantedLinkCase> {};

// A symbolic link under the temporary name is never followed.
TEST_P(PlantedLink, GivesError4AndLeavesItsTargetAlone) {
  const PlantedLinkCase& c = GetParam();
  TempDir dir;
  const std::string source = PatternBytes(1000);
  WriteFile(dir / "a.dat", source);
  if (c.targetExists) {
    WriteFile(dir / "victim.dat", "VICTIM");
    ASSERT_EQ(chmod((dir / "victim.dat").c_str(), 0444), 0);
  }
  ASSERT_EQ(symlink("victim.dat", (dir / kTemporary).c_str()), 0);
  std::vector<std::string> arguments = {"a.dat", "a.dat", "0", "10"};
  arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
  RunResult run = Zuplan(dir, arguments, "S");
  ExpectError(run, 4);
  EXPECT_EQ(ReadFile(dir / "a.dat"), source);
  if (c.targetExists) {
    EXPECT_EQ(ReadFile(dir / "victim.dat"), "VICTIM");
    EXPECT_EQ(Mode(dir / "victim.dat"), 0444u);
  } else {
    EXPECT_FALSE(FileExists(dir / "victim.dat"));
  }
  struct stat info {};
  ASSERT_EQ(lstat((dir / kTemporary).c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
}

INSTANTIATE_TEST_SUITE_P(Replace, PlantedLink,
                         ::testing::Values(PlantedLinkCase{{"ToAFile"}, {}, true},
                                           PlantedLinkCase{{"ToAFileWithSwitchP"}, {"/P"}, true},
                                           PlantedLinkCase{{"Dangling"}, {}, false}),
                         CaseName());

TEST(Replace, SourceThatIsTheTemporaryFileIsError7) {
  TempDir dir;
  const std::string source = PatternBytes(1000);
  WriteFile(dir / kTemporary, source);
  RunResult run = Zuplan(dir, {kTemporary, kTemporary, "0", "10"}, "S");
  ExpectError(run, 7);
  EXPECT_EQ(ReadFile(dir / kTemporary), source);
}

}  // namespace

namespace {

// A source named through a symbolic link: the link gives way to the piece,
// and the file it led to keeps its bytes and its attributes.
TEST(Replace, SourceThroughALinkLeavesItsFileAsItWas) {
  TempDir dir;
  const std::string source = PatternBytes(1000);
  WriteFile(dir / "target.dat", source);
  ASSERT_EQ(chmod((dir / "target.dat").c_str(), 0444), 0);
  ASSERT_EQ(symlink("target.dat", (dir / "link.dat").c_str()), 0);
  RunResult run = Zuplan(dir, {"link.dat", "link.dat", "10", "0"}, "S");
  ExpectCompleted(run, 990);
  EXPECT_EQ(ReadFile(dir / "link.dat"), source.substr(10));
  EXPECT_EQ(ReadFile(dir / "target.dat"), source);
  EXPECT_EQ(Mode(dir / "target.dat"), 0444u);
}

}  // namespace
