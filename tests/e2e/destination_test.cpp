// An existing destination: overwritten and cut, or appended to, by the
// answer to the question or by a switch.
#include <gtest/gtest.h>

#include "e2e/job_run.h"

namespace {

enum class Outcome { kOverwritten, kAppended, kAborted, kBroken };

struct DestinationCase : NamedCase {
  std::vector<std::string> switches;
  std::string input;
  Outcome outcome;
};

class ExistingDestination : public ::testing::TestWithParam<DestinationCase> {};

TEST_P(ExistingDestination, EndsAsAnsweredOrSwitched) {
  const DestinationCase& c = GetParam();
  TempDir dir;
  const std::string source = PatternBytes(1000);
  // Longer than the piece, so that overwriting has to cut it.
  const std::string old = std::string(2000, 'o');
  WriteFile(dir / "big.dat", source);
  WriteFile(dir / "part.dat", old);
  std::vector<std::string> arguments = {"big.dat", "part.dat", "100", "300"};
  arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
  RunResult run = Zuplan(dir, arguments, c.input);

  const std::string piece = source.substr(100, 300);
  switch (c.outcome) {
    case Outcome::kOverwritten:
      ExpectCompleted(run, 300);
      EXPECT_EQ(ReadFile(dir / "part.dat"), piece);
      break;
    case Outcome::kAppended:
      ExpectCompleted(run, 300);
      EXPECT_EQ(ReadFile(dir / "part.dat"), old + piece);
      break;
    case Outcome::kAborted:
      ExpectAborted(run);
      EXPECT_EQ(ReadFile(dir / "part.dat"), old);
      break;
    case Outcome::kBroken:
      ExpectBrokenAt(run, kDestinationQuestion);
      EXPECT_EQ(ReadFile(dir / "part.dat"), old);
      break;
  }
  EXPECT_EQ(ReadFile(dir / "big.dat"), source);
}

INSTANTIATE_TEST_SUITE_P(
    Destination, ExistingDestination,
    ::testing::Values(DestinationCase{{"S"}, {}, "S", Outcome::kOverwritten},
                      DestinationCase{{"LowerS"}, {}, "s", Outcome::kOverwritten},
                      DestinationCase{{"A"}, {}, "A", Outcome::kAppended},
                      DestinationCase{{"LowerA"}, {}, "a", Outcome::kAppended},
                      DestinationCase{{"LineA"}, {}, "A\n", Outcome::kAppended},
                      DestinationCase{{"LineSCrLf"}, {}, "S\r\n", Outcome::kOverwritten},
                      // N belongs to the other question; a line beginning with no answer
                      // is passed over whole.
                      DestinationCase{{"OtherKeysIgnored"}, {}, "xN1 \nS", Outcome::kOverwritten},
                      DestinationCase{{"OtherKeysThenA"}, {}, "zq\r\nA", Outcome::kAppended},
                      // A written sequence is no key (Del, F7), and no answer.
                      DestinationCase{{"DelIsNoAnswer"}, {}, "\x1b[3~", Outcome::kBroken},
                      DestinationCase{{"F7IsNoAnswer"}, {}, "\x1b[18~\nA\n", Outcome::kAppended},
                      DestinationCase{{"EscAborts"}, {}, "\x1b", Outcome::kAborted},
                      DestinationCase{{"KeysThenEsc"}, {}, "xy\n\x1b", Outcome::kAborted},
                      // An Esc before a line end is Esc, not Alt with Enter.
                      DestinationCase{{"EscLineAborts"}, {}, "\x1b\n", Outcome::kAborted},
                      DestinationCase{{"EscCrLfAborts"}, {}, "\x1b\r\n", Outcome::kAborted},
                      DestinationCase{{"EndOfInput"}, {}, "", Outcome::kBroken},
                      DestinationCase{{"SwitchP"}, {"/P"}, "", Outcome::kOverwritten},
                      DestinationCase{{"SwitchHyphenP"}, {"-P"}, "", Outcome::kOverwritten},
                      DestinationCase{{"SwitchA"}, {"/A"}, "", Outcome::kAppended},
                      DestinationCase{{"SwitchBareA"}, {"A"}, "", Outcome::kAppended},
                      DestinationCase{{"SwitchesPThenA"}, {"/P", "/A"}, "", Outcome::kAppended},
                      DestinationCase{{"SwitchAfterCode"}, {"0", "/P"}, "", Outcome::kOverwritten},
                      // A wrongly cased switch is passed over: the question is asked.
                      DestinationCase{{"LowerSwitchIgnored"}, {"/p"}, "", Outcome::kBroken},
                      // So is a blank, though it is a piece of "/A -A" and "/P -P".
                      DestinationCase{{"BlankIsNoSwitch"}, {" "}, "S\n", Outcome::kOverwritten}),
    CaseName());

// A device has no end to cut: it takes the whole piece and the job completes.
TEST(Destination, DeviceTakesThePieceAndTheJobCompletes) {
  if (!FileExists("/dev/null")) GTEST_SKIP() << "no /dev/null here";
  TempDir dir;
  const std::string source = PatternBytes(100000);
  WriteFile(dir / "big.dat", source);
  ExpectCompleted(Zuplan(dir, {"big.dat", "/dev/null", "0", "0", "/P"}), 100000);
  EXPECT_TRUE(ReadFile(dir / "big.dat") == source);
}

TEST(Destination, NewDestinationIsCreatedWithoutAQuestion) {
  TempDir dir;
  const std::string source = PatternBytes(1000);
  WriteFile(dir / "big.dat", source);
  RunResult run = Zuplan(dir, {"big.dat", "part.dat", "10", "-10"});
  ExpectCompleted(run, 980);
  EXPECT_EQ(ReadFile(dir / "part.dat"), source.substr(10, 980));
}

TEST(Destination, ZeroBytesEmptyAnOverwrittenDestinationAndLeaveAnAppendedOne) {
  TempDir dir;
  WriteFile(dir / "big.dat", PatternBytes(100));
  WriteFile(dir / "over.dat", "old");
  WriteFile(dir / "add.dat", "old");
  ExpectCompleted(Zuplan(dir, {"big.dat", "over.dat", "100", "0", "/P"}), 0);
  ExpectCompleted(Zuplan(dir, {"big.dat", "add.dat", "100", "0", "/A"}), 0);
  EXPECT_EQ(ReadFile(dir / "over.dat"), "");
  EXPECT_EQ(ReadFile(dir / "add.dat"), "old");
}

}  // namespace
