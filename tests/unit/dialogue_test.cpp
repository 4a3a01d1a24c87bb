/*
 * Runs the dialogue of five questions, and the number reader by itself, on keys queued beforehand,
 * then checks TheJob, the screen and how the program ended. Each test places the keys with
 * AddKeys, makes the call through RunToEnd, and learns from the result whether the call returned
 * or the program ended. Keys built by Answers stand for a user typing, those built by Lines for a
 * script, which the test announces with GiveKeysAsScript. The two differ on a refused number: a
 * user is asked again, a script ends with code 1. The dialogue tests put the cursor on row 5
 * first, because the rows they expect depend on it.
 */
#include "params/dialogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "job/job.h"
#include "messages/catalogue.h"
#include "platform/console.h"
#include "support/named_case.h"
#include "support/program_trap.h"

namespace {

// The five answers as typed, each ended by Enter.
std::string Answers(std::initializer_list<std::string> lines) {
  // An empty string becomes a bare Enter, which is an empty answer. Text added after the result
  // lands in the next field, still open: Answers({"a", "b"}) + "1" + kEsc presses Esc in the start
  // field after a "1".
  std::string keys;
  for (const auto& line : lines) keys += line + "\r";
  return keys;
}

// Standard input as a script writes it.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string input;
  for (const auto& line : lines) input += line + "\n";
  return input;
}

// The fields after aborted are compared only when the dialogue completes, so aborting cases leave
// them at their defaults.
struct AnswerCase : NamedCase {
  std::string keys;
  bool aborted;
  std::string origen{};
  std::string destino{};
  int32_t posOrigen = 0;
  int64_t cuanto = 0;
  int32_t byteCodif = 0;
};

class AskParametersTest : public ProgramTest, public ::testing::WithParamInterface<AnswerCase> {
 protected:
  // The title has been shown: the cursor is on column 1 of row 5.
  void SetUp() override {
    // This override hides the base's SetUp, so it has to be called here.
    ProgramTest::SetUp();
    MoveCursor(1, 5);
  }
};

TEST_P(AskParametersTest, FillsTheJobOrAborts) {
  const AnswerCase& c = GetParam();
  // Set before the dialogue so that the checks at the end can tell whether it touched them.
  TheJob.replaceSourceSilently = true;
  TheJob.askIfDestinationExists = false;
  TheJob.appendToDestination = true;
  console.AddKeys(c.keys);

  Ending end = RunToEnd(AskParameters);

  // The message is expected on row 5 whichever question was open, even for EscInCoding, whose
  // field stands on row 13.
  if (c.aborted) {
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.code, 1);
    EXPECT_NE(console.Row(5).find("Abortado por el usuario."), std::string::npos);
    return;
  }
  ASSERT_FALSE(end.ended) << "code " << end.code;
  EXPECT_EQ(TheJob.ORIGEN, c.origen);
  EXPECT_EQ(TheJob.DESTINO, c.destino);
  EXPECT_EQ(TheJob.POS_ORIGEN, c.posOrigen);
  EXPECT_EQ(TheJob.CUANTO, c.cuanto);
  EXPECT_EQ(TheJob.BYTE_CODIF, c.byteCodif);
  // The flags the switches set stay as they were.
  EXPECT_TRUE(TheJob.replaceSourceSilently);
  EXPECT_FALSE(TheJob.askIfDestinationExists);
  EXPECT_TRUE(TheJob.appendToDestination);
  // Five prompts two rows apart, from row 5: 5 + 4 * 2 = 13. The last Enter does not move the
  // cursor down.
  EXPECT_EQ(CursorRow(), 13);
}

const std::string kEsc = "\x1b";
// One character more than the 50 the source field takes, so the case that types it must lose
// exactly the last one.
const std::string kLongName(51, 'n');

// An empty answer means something different in each field: it aborts at the source, start and
// count, repeats the source name at the destination, and gives -1 at the coding. A refused number
// uses up one line and the same field is asked again: in StartRefusedThenTaken four lines are
// refused before $7FFFFFFF, and only then does "0" reach the count. "$000FF" is cut to "$000F",
// hence 15, while "$00FF" just fits and gives 255.
INSTANTIATE_TEST_SUITE_P(
    Answers, AskParametersTest,
    ::testing::Values(
        AnswerCase{"Typical", Answers({"big.dat", "part.dat", "1000", "-500", "$2A"}), false,
                   "big.dat", "part.dat", 1000, -500, 42},
        AnswerCase{"SourceEmpty", Answers({""}), true},
        AnswerCase{"DestinationEmptyIsTheSource", Answers({"a.dat", "", "0", "0", ""}), false,
                   "a.dat", "a.dat", 0, 0, -1},
        AnswerCase{"StartRefusedThenTaken",
                   Answers({"a", "b", "abc", "1.5", "-1", "2147483648", "$7FFFFFFF", "0", ""}),
                   false, "a", "b", INT32_MAX, 0, -1},
        AnswerCase{"StartEmpty", Answers({"a", "b", ""}), true},
        AnswerCase{"CountBelowRangeRefused",
                   Answers({"a", "b", "0", "-2147483648", "-2147483647", ""}), false, "a", "b", 0,
                   -2147483647, -1},
        AnswerCase{"CountNegative", Answers({"a", "b", "0", "-100", ""}), false, "a", "b", 0, -100,
                   -1},
        AnswerCase{"CountEmpty", Answers({"a", "b", "0", ""}), true},
        AnswerCase{"CodingRefusedThenHex",
                   Answers({"a", "b", "0", "0", "256", "-1", "$100", "$ff"}), false, "a", "b", 0, 0,
                   255},
        AnswerCase{"CodingHexLeadingZeros", Answers({"a", "b", "0", "0", "$00FF"}), false, "a", "b",
                   0, 0, 255},
        AnswerCase{"CodingDecimal", Answers({"a", "b", "0", "0", "255"}), false, "a", "b", 0, 0,
                   255},
        AnswerCase{"CodingZero", Answers({"a", "b", "0", "0", "0"}), false, "a", "b", 0, 0, 0},
        // The fifth character of a five-column field is the last one taken.
        AnswerCase{"CodingSixCharactersCut", Answers({"a", "b", "0", "0", "$000FF"}), false, "a",
                   "b", 0, 0, 15},
        AnswerCase{"SourceNameCutAtWidth", Answers({kLongName, "b", "0", "0", ""}), false,
                   kLongName.substr(0, 50), "b", 0, 0, -1},
        AnswerCase{"NamesBecomeUtf8", Answers({"a\xA4o.dat", "", "0", "0", ""}), false,
                   "a\xC3\xB1o.dat", "a\xC3\xB1o.dat", 0, 0, -1},
        AnswerCase{"EscInSource", "src" + kEsc, true},
        AnswerCase{"EscInDestination", Answers({"a"}) + kEsc, true},
        AnswerCase{"EscInStart", Answers({"a", "b"}) + "1" + kEsc, true},
        AnswerCase{"EscInCount", Answers({"a", "b", "0"}) + kEsc, true},
        AnswerCase{"EscInCoding", Answers({"a", "b", "0", "0", "999"}) + kEsc, true}),
    CaseName());

// Given by a script, a number the field refuses ends the program with
// error 1: asked again, the next line would answer this field instead of
// its own, and every answer after it would shift by one.
struct RefusedNumberCase : NamedCase {
  // Every line but the last must be acceptable, so that the last one is what gets refused.
  std::string keys;
};

class ScriptedNumberTest : public ProgramTest,
                           public ::testing::WithParamInterface<RefusedNumberCase> {};

TEST_P(ScriptedNumberTest, RefusedIsError1) {
  console.GiveKeysAsScript();
  MoveCursor(1, 5);
  // Lines after the refused one that a second attempt would take.
  console.AddKeys(GetParam().keys + Lines({"100", "0", "", ""}));
  // If the field were asked again, "100" would be in range for any of the three numbers and the
  // lines after it would complete the dialogue, so the test would fail on end.ended and not wait
  // for input.
  Ending end = RunToEnd(AskParameters);
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.code, 1);
  EXPECT_NE(console.Row(6).find(Catalogue.Text(Error::kNumberFormat)), std::string::npos)
      << console.Row(6);
}

// The out-of-range values lie just past a limit: -1 below the lowest start and coding, 2147483648
// above the highest start, -2147483648 below the lowest count, 256 above the highest coding. A "$"
// without digits is malformed.
INSTANTIATE_TEST_SUITE_P(
    Answers, ScriptedNumberTest,
    ::testing::Values(RefusedNumberCase{"StartMalformed", Lines({"a", "b", "abc"})},
                      RefusedNumberCase{"StartBelowRange", Lines({"a", "b", "-1"})},
                      RefusedNumberCase{"StartBeyond32Bits", Lines({"a", "b", "2147483648"})},
                      RefusedNumberCase{"CountMalformed", Lines({"a", "b", "0", "1.5"})},
                      RefusedNumberCase{"CountBelowRange", Lines({"a", "b", "0", "-2147483648"})},
                      RefusedNumberCase{"CodingMalformed", Lines({"a", "b", "0", "0", "$"})},
                      RefusedNumberCase{"CodingAboveRange", Lines({"a", "b", "0", "0", "256"})},
                      RefusedNumberCase{"CodingBelowRange", Lines({"a", "b", "0", "0", "-1"})}),
    CaseName());

// The counterpart at the limits themselves: the highest start, the lowest count and the highest
// coding are accepted from a script.
TEST_F(ProgramTest, ScriptedNumbersInRangeAreTaken) {
  console.GiveKeysAsScript();
  MoveCursor(1, 5);
  console.AddKeys(Lines({"a", "b", "$7FFFFFFF", "-2147483647", "$ff", "S"}));
  ASSERT_FALSE(RunToEnd(AskParameters).ended);
  EXPECT_EQ(TheJob.POS_ORIGEN, INT32_MAX);
  EXPECT_EQ(TheJob.CUANTO, -INT32_MAX);
  EXPECT_EQ(TheJob.BYTE_CODIF, 255);
  // The line after the last answer is the next reader's, or a question's.
  EXPECT_EQ(console.InputLeft(), "S\n");
}

class DialogueLayoutTest : public ProgramTest {};

// Each refused number is longer than the one accepted after it, as "$2AAA" is before "$2A", so
// leftovers of an uncleared field would show up when the whole row is compared.
TEST_F(DialogueLayoutTest, PromptsAndFieldsStandOneBelowTheOther) {
  MoveCursor(1, 5);
  // Every refused number is typed over a field that is cleared first.
  console.AddKeys(Answers({"big.dat", "part.dat", "123456789012345", "1000", "-99999999999999",
                           "-500", "$2AAA", "$2A"}));
  ASSERT_FALSE(RunToEnd(AskParameters).ended);

  struct Line {
    int row;
    Interface prompt;
    int fieldColumn;
    std::string answer;
  };
  for (const Line& line : {Line{5, Interface::kSourcePrompt, 28, "big.dat"},
                           Line{7, Interface::kDestinationPrompt, 40, "part.dat"},
                           Line{9, Interface::kPositionPrompt, 43, "1000"},
                           Line{11, Interface::kCountPrompt, 55, "-500"},
                           Line{13, Interface::kCodingPrompt, 48, "$2A"}}) {
    const std::string& prompt = Catalogue.Text(line.prompt);
    // The field begins right behind the prompt, so a prompt of 27 characters puts it in column 28.
    // Bytes are counted as columns here, which holds only while each character of a prompt takes
    // one byte.
    EXPECT_EQ(static_cast<int>(prompt.size()) + 1, line.fieldColumn) << "row " << line.row;
    EXPECT_EQ(console.Row(line.row), prompt + line.answer) << "row " << line.row;
    EXPECT_EQ(console.ColorAt(1, line.row), 7);
  }
  // The rows between the prompts stay blank, even after refused numbers.
  for (int row : {6, 8, 10, 12}) EXPECT_EQ(console.Row(row), "") << "row " << row;
  EXPECT_EQ(CursorRow(), 13);
  // The coding field starts in column 48 and "$2A" fills three columns, which leaves the cursor in
  // 51.
  EXPECT_EQ(CursorColumn(), 51);
}

class ReadNumberTest : public ProgramTest {};

// The range is 1 to 9: "12" is too large, "x" is no number, and 7 is taken. The test writes the
// prompt itself, and the row must end up as "N: 7" with no trace of the earlier answers and no
// bell rung.
TEST_F(ReadNumberTest, AsksAgainInTheSamePlaceUntilInRange) {
  MoveCursor(1, 3);
  WriteText("N: ");
  console.AddKeys(Answers({"12", "x", "7"}));
  int32_t value = 0;
  ASSERT_FALSE(RunToEnd([&] { ReadNumber("N", value, 4, 1, 9); }).ended);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(console.Row(3), "N: 7");
  EXPECT_EQ(console.Bells(), 0);
}

// With a range from -5 the empty answer gives -6, which a caller can tell from every valid number.
// The lower limit must therefore stay above INT32_MIN, or the value one below it would not fit in
// an int32_t.
TEST_F(ReadNumberTest, EmptyAnswerGivesOneBelowTheRange) {
  console.AddKeys(Answers({""}));
  int32_t value = 0;
  ASSERT_FALSE(RunToEnd([&] { ReadNumber("N", value, 4, -5, 9); }).ended);
  EXPECT_EQ(value, -6);
}

}  // namespace
