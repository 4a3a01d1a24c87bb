#include "params/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "job/job.h"
#include "messages/catalogue.h"
#include "platform/parameters.h"
#include "support/case_text.h"
#include "support/named_case.h"
#include "support/program_trap.h"

namespace {

constexpr int kReturns = -1;  // ParseCommandLine came back with the job filled

struct CommandLineCase {
  std::vector<std::string> parameters;
  int code;      // the exit code, or kReturns
  Job expected;  // compared only when it returns
};

void PrintTo(const CommandLineCase& c, std::ostream* out) {
  *out << QuotedList(c.parameters) << " -> ";
  if (c.code == kReturns) {
    *out << "job";
  } else {
    *out << "exit " << c.code;
  }
}

std::string Joined(const std::vector<std::string>& parameters) {
  std::string text;
  for (const auto& p : parameters) text += (text.empty() ? "" : " ") + p;
  return text;
}

class CommandLineTest : public ProgramTest,
                        public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLineTest, FillsTheJobOrEnds) {
  const CommandLineCase& c = GetParam();
  SetParameters(c.parameters);
  Ending end = RunToEnd([] { ParseCommandLine(); });
  SCOPED_TRACE(Joined(c.parameters));
  if (c.code != kReturns) {
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.code, c.code);
    if (c.code == 1) {
      // The error report of a wrong format, not an abort.
      EXPECT_NE(console.Row(6).find(Catalogue.Text(Error::kNumberFormat)), std::string::npos)
          << console.Row(6);
    }
    return;
  }
  ASSERT_FALSE(end.ended) << "ended with " << end.code;
  const Job& e = c.expected;
  EXPECT_EQ(TheJob.ORIGEN, e.ORIGEN);
  EXPECT_EQ(TheJob.DESTINO, e.DESTINO);
  EXPECT_EQ(TheJob.POS_ORIGEN, e.POS_ORIGEN);
  EXPECT_EQ(TheJob.CUANTO, e.CUANTO);
  EXPECT_EQ(TheJob.BYTE_CODIF, e.BYTE_CODIF);
  EXPECT_EQ(TheJob.replaceSourceSilently, e.replaceSourceSilently);
  EXPECT_EQ(TheJob.askIfDestinationExists, e.askIfDestinationExists);
  EXPECT_EQ(TheJob.appendToDestination, e.appendToDestination);
}

// A job on a.dat and b.dat with the given numbers and flags.
Job AB(int32_t pos, int32_t count, int32_t xorByte = 0, bool replace = false, bool ask = true,
       bool append = false) {
  return Job{"a.dat", "b.dat", pos, count, xorByte, replace, ask, append};
}

using V = std::vector<std::string>;

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTest,
    ::testing::Values(
        // Parameter 1 asks for the help; nothing behind it is looked at.
        CommandLineCase{V{"/?"}, 0, {}}, CommandLineCase{V{"-?"}, 0, {}},
        CommandLineCase{V{"?"}, 0, {}}, CommandLineCase{V{"/"}, 0, {}},
        CommandLineCase{V{"-", "a.dat", "b.dat", "0", "0"}, 0, {}},
        CommandLineCase{V{"/?", "x", "y"}, 0, {}},
        // A blank never belonged to a parameter: one holding it asks for
        // no help, though it is a piece of "-? /?".
        CommandLineCase{V{" /?", "b.dat", "0", "0"}, kReturns,
                        Job{" /?", "b.dat", 0, 0, 0, false, true, false}},
        CommandLineCase{V{"? ", "b.dat", "0", "0"}, kReturns,
                        Job{"? ", "b.dat", 0, 0, 0, false, true, false}},
        // At a switch position /? is no switch.
        CommandLineCase{V{"a.dat", "b.dat", "0", "0", "/?"}, kReturns, AB(0, 0)},
        CommandLineCase{V{"a.dat", "b.dat", "100", "50"}, kReturns, AB(100, 50)},
        CommandLineCase{V{"a.dat", "b.dat", "$10", "-$10", "$ff"}, kReturns, AB(16, -16, 255)},
        CommandLineCase{V{"a.dat", "b.dat", "+7", "-0"}, kReturns, AB(7, 0)},
        CommandLineCase{V{"a.dat", "b.dat", "0", "0", "-1", "/S"}, kReturns, AB(0, 0, -1, true)},
        // Names are taken as they stand.
        CommandLineCase{V{"A.Dat", "a.dat", "0", "0"}, kReturns,
                        Job{"A.Dat", "a.dat", 0, 0, 0, false, true, false}},
        // Numbers that are no numbers.
        CommandLineCase{V{"a.dat", "b.dat", "x", "0"}, 1, {}},
        CommandLineCase{V{"a.dat", "b.dat", "0", "1e3"}, 1, {}},
        CommandLineCase{V{"a.dat", "b.dat", "2147483648", "0"}, 1, {}},
        CommandLineCase{V{"a.dat", "b.dat", "0", "$100000000"}, 1, {}},
        // Numbers the job cannot use.
        CommandLineCase{V{"a.dat", "b.dat", "-1", "0"}, 1, {}},
        CommandLineCase{V{"a.dat", "b.dat", "$FFFFFFFF", "0"}, 1, {}},
        CommandLineCase{V{"a.dat", "b.dat", "0", "-2147483648"}, 1, {}},
        CommandLineCase{V{"a.dat", "b.dat", "0", "$80000000"}, 1, {}},
        CommandLineCase{V{"a.dat", "b.dat", "0", "0", "256"}, 1, {}},
        CommandLineCase{V{"a.dat", "b.dat", "0", "0", "-2"}, 1, {}},
        CommandLineCase{V{"a.dat", "b.dat", "0", "0", "$100"}, 1, {}},
        // ... and the limits they can.
        CommandLineCase{V{"a.dat", "b.dat", "2147483647", "-2147483647", "255"}, kReturns,
                        AB(INT32_MAX, -INT32_MAX, 255)},
        CommandLineCase{V{"a.dat", "b.dat", "0", "2147483647", "0"}, kReturns, AB(0, INT32_MAX)},
        // Three parameters are neither a job nor the dialogue.
        CommandLineCase{V{"a.dat", "b.dat", "0"}, 1, {}},
        CommandLineCase{V{"/S", "/A", "/P"}, 1, {}},
        // Switches.
        CommandLineCase{V{"a.dat", "b.dat", "0", "0", "/S", "/A"}, kReturns,
                        AB(0, 0, 0, true, false, true)},
        CommandLineCase{V{"a.dat", "b.dat", "0", "0", "9", "/S", "/A"}, kReturns,
                        AB(0, 0, 9, true, false, true)},
        CommandLineCase{V{"a.dat", "b.dat", "0", "0", "/S", "/A", "/P"}, kReturns,
                        AB(0, 0, 0, true, false, true)},
        // A third switch position is passed over.
        CommandLineCase{V{"a.dat", "b.dat", "0", "0", "/S", "/S", "/P"}, kReturns,
                        AB(0, 0, 0, true)},
        CommandLineCase{V{"a.dat", "b.dat", "0", "0", "7", "/P", "x", "/S"}, kReturns,
                        AB(0, 0, 7, false, false)},
        CommandLineCase{V{"a.dat", "b.dat", "0", "0", "/P", "/A"}, kReturns,
                        AB(0, 0, 0, false, false, true)},
        CommandLineCase{V{"a.dat", "b.dat", "0", "0", "/P"}, kReturns, AB(0, 0, 0, false, false)},
        CommandLineCase{V{"a.dat", "b.dat", "0", "0", "-P"}, kReturns, AB(0, 0, 0, false, false)},
        CommandLineCase{V{"a.dat", "b.dat", "0", "0", "A"}, kReturns,
                        AB(0, 0, 0, false, false, true)},
        CommandLineCase{V{"a.dat", "b.dat", "0", "0", "S"}, kReturns, AB(0, 0, 0, true)},
        CommandLineCase{V{"a.dat", "b.dat", "0", "0", "/s"}, kReturns, AB(0, 0)},
        CommandLineCase{V{"a.dat", "b.dat", "0", "0", "/S/A"}, kReturns, AB(0, 0)},
        CommandLineCase{V{"a.dat", "b.dat", "0", "0", "-"}, kReturns,
                        AB(0, 0, 0, true, false, true)},
        CommandLineCase{V{"a.dat", "b.dat", "0", "0", "/"}, kReturns,
                        AB(0, 0, 0, true, false, true)},
        // Nor does a parameter holding a blank or a control character give
        // a switch, though it is a piece of "/S -S".
        CommandLineCase{V{"a.dat", "b.dat", "0", "0", " "}, kReturns, AB(0, 0)},
        CommandLineCase{V{"a.dat", "b.dat", "0", "0", " -S", "S -"}, kReturns, AB(0, 0)},
        CommandLineCase{V{"a.dat", "b.dat", "0", "0", "/P -P"}, kReturns, AB(0, 0)},
        // Numbers and names are taken as before: blanks lead a number.
        CommandLineCase{V{"a b.dat", " b.dat", " 5", " -1", " 9", "/S"}, kReturns,
                        Job{"a b.dat", " b.dat", 5, -1, 9, true, true, false}},
        // Parameter 5 that is no number is the first switch position.
        CommandLineCase{V{"a.dat", "b.dat", "0", "0", "S", "/A"}, kReturns,
                        AB(0, 0, 0, true, false, true)},
        CommandLineCase{V{"a.dat", "b.dat", "0", "0", "xyz", "/S"}, kReturns, AB(0, 0, 0, true)}));

// Switch letters come from the catalogue and are compared as they stand.
class SwitchLetterTest : public ProgramTest {};

TEST_F(SwitchLetterTest, SwitchLettersComeFromTheCatalogue) {
  Catalogue.Key(Letter::kOverwrite) = 'R';
  Catalogue.Key(Letter::kAppend) = 'x';
  SetParameters({"a.dat", "b.dat", "0", "0", "/R", "-x"});
  ASSERT_FALSE(RunToEnd([] { ParseCommandLine(); }).ended);
  EXPECT_TRUE(TheJob.replaceSourceSilently);
  EXPECT_TRUE(TheJob.appendToDestination);
  EXPECT_FALSE(TheJob.askIfDestinationExists);

  TheJob = Job{};
  SetParameters({"a.dat", "b.dat", "0", "0", "/S", "-X"});
  ASSERT_FALSE(RunToEnd([] { ParseCommandLine(); }).ended);
  EXPECT_FALSE(TheJob.replaceSourceSilently);
  EXPECT_FALSE(TheJob.appendToDestination);
  EXPECT_TRUE(TheJob.askIfDestinationExists);
}

// Switches are compared in the language file's code page 437: a letter
// beyond ASCII matches as the user's UTF-8 command line gives it.
struct TypedLetterCase : NamedCase {
  std::string parameter;
  bool matches;
};

class TypedLetterTest : public ProgramTest,
                        public ::testing::WithParamInterface<TypedLetterCase> {};

TEST_P(TypedLetterTest, MatchesTheLetterAsTyped) {
  const TypedLetterCase& c = GetParam();
  Catalogue.Key(Letter::kOverwrite) = '\xA5';  // Ñ
  SetParameters({"a.dat", "b.dat", "0", "0", c.parameter});
  ASSERT_FALSE(RunToEnd([] { ParseCommandLine(); }).ended);
  EXPECT_EQ(TheJob.replaceSourceSilently, c.matches);
  EXPECT_TRUE(TheJob.askIfDestinationExists);
}

INSTANTIATE_TEST_SUITE_P(Letters, TypedLetterTest,
                         ::testing::Values(TypedLetterCase{"Letter", "\xC3\x91", true},
                                           TypedLetterCase{"SlashLetter", "/\xC3\x91", true},
                                           TypedLetterCase{"HyphenLetter", "-\xC3\x91", true},
                                           // The letter's own code page 437 byte is no UTF-8.
                                           TypedLetterCase{"RawByte", "/\xA5", false},
                                           // Compared as typed: the small letter is another one.
                                           TypedLetterCase{"SmallLetter", "/\xC3\xB1", false},
                                           // A character code page 437 lacks, or a broken sequence,
                                           // matches nothing, not even beside the slash.
                                           TypedLetterCase{"NoSuchCharacter", "/\xE2\x82\xAC",
                                                           false},
                                           TypedLetterCase{"BrokenUtf8", "/\xC3", false},
                                           TypedLetterCase{"NotUtf8", "\xFF", false}),
                         CaseName());

// A letter the language file gives as a control character is no switch
// either: a parameter cannot hold one.
TEST_F(SwitchLetterTest, AControlCharacterLetterMatchesNoParameter) {
  Catalogue.Key(Letter::kOverwriteUnasked) = '\t';
  SetParameters({"a.dat", "b.dat", "0", "0", "\t", "/\t"});
  ASSERT_FALSE(RunToEnd([] { ParseCommandLine(); }).ended);
  EXPECT_TRUE(TheJob.askIfDestinationExists);
}

// -h answers for the help unless the switch scan would take it: only a
// switch letter h, compared as typed, makes it a switch.
struct ShortHelpCase : NamedCase {
  Letter slot;
  char letter;
  bool isSwitch;
};

class ShortHelpTest : public ::testing::TestWithParam<ShortHelpCase> {};

TEST_P(ShortHelpTest, IsASwitchOnlyForTheLetterH) {
  const ShortHelpCase& c = GetParam();
  MessageCatalogue catalogue = BuiltinCatalogue();
  EXPECT_FALSE(NamesASwitch("-h", catalogue));
  catalogue.Key(c.slot) = c.letter;
  EXPECT_EQ(NamesASwitch("-h", catalogue), c.isSwitch);
  // The letter itself, whatever it is, is that switch.
  EXPECT_TRUE(NamesASwitch(std::string("/") + c.letter, catalogue));
}

INSTANTIATE_TEST_SUITE_P(
    Letters, ShortHelpTest,
    ::testing::Values(ShortHelpCase{{"OverwriteH"}, Letter::kOverwrite, 'h', true},
                      ShortHelpCase{{"AppendH"}, Letter::kAppend, 'h', true},
                      ShortHelpCase{{"OverwriteUnaskedH"}, Letter::kOverwriteUnasked, 'h', true},
                      ShortHelpCase{{"CapitalH"}, Letter::kAppend, 'H', false},
                      ShortHelpCase{{"Hyphen"}, Letter::kAppend, '-', false}),
    CaseName());

// No parameter, or one or two, go to the dialogue; the switches among them
// are applied before it runs and stay in force, and the parameters
// themselves are not taken as names.
struct DialogueRoadCase {
  std::vector<std::string> parameters;
  bool replace, ask, append;
};

void PrintTo(const DialogueRoadCase& c, std::ostream* out) { *out << QuotedList(c.parameters); }

class DialogueRoadTest : public ProgramTest,
                         public ::testing::WithParamInterface<DialogueRoadCase> {};

TEST_P(DialogueRoadTest, AppliesSwitchesThenHandsOver) {
  const DialogueRoadCase& c = GetParam();
  SetParameters(c.parameters);
  console.AddKeys("src.dat\rdst.dat\r5\r0\r\r");
  Ending end = RunToEnd([] { ParseCommandLine(); });
  SCOPED_TRACE(Joined(c.parameters));
  EXPECT_FALSE(end.ended);
  EXPECT_EQ(TheJob.ORIGEN, "src.dat");
  EXPECT_EQ(TheJob.DESTINO, "dst.dat");
  EXPECT_EQ(TheJob.POS_ORIGEN, 5);
  EXPECT_EQ(TheJob.BYTE_CODIF, -1);
  EXPECT_EQ(TheJob.replaceSourceSilently, c.replace);
  EXPECT_EQ(TheJob.askIfDestinationExists, c.ask);
  EXPECT_EQ(TheJob.appendToDestination, c.append);
}

INSTANTIATE_TEST_SUITE_P(NoneOneOrTwo, DialogueRoadTest,
                         ::testing::Values(DialogueRoadCase{{}, false, true, false},
                                           DialogueRoadCase{{"/A"}, false, false, true},
                                           // No help and no switch from a blank.
                                           DialogueRoadCase{{" "}, false, true, false},
                                           DialogueRoadCase{{"? "}, false, true, false},
                                           DialogueRoadCase{{" -A", "/ "}, false, true, false},
                                           DialogueRoadCase{{"x.dat"}, false, true, false},
                                           DialogueRoadCase{{"/S", "x.dat"}, true, true, false},
                                           DialogueRoadCase{{"x.dat", "-P"}, false, false, false}));

}  // namespace
