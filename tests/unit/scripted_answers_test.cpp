// Answers written by a script, with nobody to see the field: the line as
// written is the answer, or the program ends with error 1 and says why.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "params/dialogue.h"
#include "params/line_editor.h"
#include "params/written_answer.h"
#include "platform/console.h"
#include "support/named_case.h"
#include "support/program_trap.h"

namespace {

struct WrittenCase : NamedCase {
  std::string line;      // standard input
  std::string taken;     // the field's text, or empty when refused
  std::string report{};  // the line on standard error when refused
};

class WrittenAnswerTest : public ProgramTest, public ::testing::WithParamInterface<WrittenCase> {};

TEST_P(WrittenAnswerTest, IsTakenAsWrittenOrRefused) {
  const WrittenCase& c = GetParam();
  console.GiveKeysAsScript();
  console.AddKeys(c.line + "next\n");
  std::string text;
  MoveCursor(10, 5);
  Ending end = RunToEnd([&] { TakeWrittenAnswer("DESTINO", text, 5); });
  if (c.report.empty()) {
    ASSERT_FALSE(end.ended) << end.report;
    EXPECT_EQ(text, c.taken);
    EXPECT_EQ(console.Row(5), std::string(9, ' ') + text);
    EXPECT_EQ(CursorColumn(), 10 + static_cast<int>(text.size()));
  } else {
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.code, 1);
    EXPECT_EQ(end.report, c.report);
  }
  // Not a byte beyond the answer's line is read.
  EXPECT_EQ(console.InputLeft(), "next\n");
}

INSTANTIATE_TEST_SUITE_P(
    Script, WrittenAnswerTest,
    ::testing::Values(
        WrittenCase{"FitsTheField", "abcde\n", "abcde"},
        WrittenCase{"CrLfAndTrailingBlanks", "abc \t \r\n", "abc"},
        WrittenCase{"ByteOrderMarkOpensTheInput",
                    "\xEF\xBB\xBF"
                    "abc\n",
                    "abc"},
        WrittenCase{"CodePage437Letter", "a\xC3\xB1o\n", "a\xA4o"},
        WrittenCase{"OneTooMany", "abcdef\n", "",
                    "zuplan: standard input: the answer to DESTINO 'abcdef' is longer than the "
                    "field's 5 characters"},
        WrittenCase{"Blank", "a b\n", "",
                    "zuplan: standard input: the answer to DESTINO 'a b' holds a blank"},
        WrittenCase{"LeadingBlank", " ab\n", "",
                    "zuplan: standard input: the answer to DESTINO ' ab' holds a blank"},
        WrittenCase{"Tab", "a\tb\n", "",
                    "zuplan: standard input: the answer to DESTINO 'a'$'\\t''b' holds a control "
                    "character"},
        // The keys of the line editor are bytes like any other here.
        WrittenCase{"LeftArrowSequence", "ab\x1b[Dc\n", "",
                    "zuplan: standard input: the answer to DESTINO 'ab'$'\\033''[Dc' holds a "
                    "control character"},
        WrittenCase{"Backspace", "abX\bc\n", "",
                    "zuplan: standard input: the answer to DESTINO 'abX'$'\\b''c' holds a control "
                    "character"},
        WrittenCase{"Delete",
                    "abX\x7F"
                    "c\n",
                    "",
                    "zuplan: standard input: the answer to DESTINO 'abX'$'\\177''c' holds a "
                    "control character"},
        WrittenCase{"UnknownSequenceAlone", "\x1b[1;9A\n", "",
                    "zuplan: standard input: the answer to DESTINO $'\\033''[1;9A' holds a "
                    "control character"},
        WrittenCase{"NotUtf8",
                    "a\xFF"
                    "b\n",
                    "",
                    "zuplan: standard input: the answer to DESTINO 'a'$'\\377''b' is not UTF-8"},
        WrittenCase{"LacksCodePage437", "a\xE2\x82\xAC\n", "",
                    "zuplan: standard input: the answer to DESTINO 'a\xE2\x82\xAC' holds a "
                    "character code page 437 lacks"},
        WrittenCase{"GlyphNoFieldTakes", "a\xE2\x98\xBA\n", "",
                    "zuplan: standard input: the answer to DESTINO 'a\xE2\x98\xBA' holds a "
                    "character no field takes"}),
    CaseName());

TEST_F(ProgramTest, AWrittenEscAloneAbandonsTheProgram) {
  console.GiveKeysAsScript();
  console.AddKeys("\x1b\r\n");
  std::string text;
  Ending end = RunToEnd([&] { TakeWrittenAnswer("ORIGEN", text, 5); });
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.code, 1);
  EXPECT_EQ(console.Row(5), std::string(28, ' ') + "Abortado por el usuario.");
}

// A last answer whose line end never came may have been cut short.
TEST_F(ProgramTest, AWrittenAnswerWithoutItsLineEndIsNone) {
  console.GiveKeysAsScript();
  console.AddKeys("12");
  AwaitAnswerTo("CUANTO");
  std::string text;
  Ending end = RunToEnd([&] { TakeWrittenAnswer("CUANTO", text, 15); });
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.code, 255);
  EXPECT_EQ(end.report, "zuplan: standard input ended before the answer to CUANTO");
}

// The input ending at a question's answer tells the answer its caller
// named, and none where the caller named none: the console names nothing.
struct AwaitedCase : NamedCase {
  std::string awaited;
  std::string report;
};

class AwaitedAnswerTest : public ProgramTest, public ::testing::WithParamInterface<AwaitedCase> {};

TEST_P(AwaitedAnswerTest, IsTheOneItsCallerNamed) {
  console.GiveKeysAsScript();
  console.AddKeys("x\n");
  AwaitAnswerTo(GetParam().awaited);
  EXPECT_EQ(ReadAnswerKey(), 'x');
  Ending end = RunToEnd([] { ReadAnswerKey(); });
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.code, 255);
  EXPECT_EQ(end.report, GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(
    Names, AwaitedAnswerTest,
    ::testing::Values(AwaitedCase{"Named", "the question",
                                  "zuplan: standard input ended before the answer to the question"},
                      AwaitedCase{"NoneNamed", "", "zuplan: interrupted: nothing was written"}),
    CaseName());

// A line far longer than any field is refused by its start, and the rest
// of it is not waited for.
TEST_F(ProgramTest, AnEndlessLineIsRefusedByItsStart) {
  console.GiveKeysAsScript();
  console.AddKeys(std::string(1 << 20, 'a'));
  std::string text;
  Ending end = RunToEnd([&] { TakeWrittenAnswer("ORIGEN", text, 50); });
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.code, 1);
  EXPECT_EQ(end.report, "zuplan: standard input: the answer to ORIGEN '" + std::string(80, 'a') +
                            "'... is longer than the field's 50 characters");
}

// Typed as a line at a terminal that cannot be drawn on, where the user
// sees the whole line: one the field cannot take is asked for again, and
// the user is told why.
struct TypedLineCase : NamedCase {
  std::string keys;
  std::string taken;
  std::string why{};  // the line beside the screen when asked again
};

class TypedLineTest : public ProgramTest, public ::testing::WithParamInterface<TypedLineCase> {};

TEST_P(TypedLineTest, IsTakenWholeOrAskedAgain) {
  const TypedLineCase& c = GetParam();
  console.GiveKeysAsTypedLines();
  console.AddKeys(c.keys + "ok\r");
  std::string text;
  MoveCursor(10, 5);
  ASSERT_FALSE(RunToEnd([&] { EditLine(text, 5, "DESTINO"); }).ended);
  EXPECT_EQ(text, c.why.empty() ? c.taken : "ok");
  EXPECT_EQ(console.Row(5), std::string(9, ' ') + text);
  EXPECT_EQ(CursorColumn(), 10 + static_cast<int>(text.size()));
  if (c.why.empty()) {
    EXPECT_TRUE(console.LinesAside().empty());
  } else {
    EXPECT_EQ(console.LinesAside(), std::vector<std::string>{"zuplan: the answer to DESTINO " +
                                                             c.why + "; type it again"});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Typed, TypedLineTest,
    ::testing::Values(
        TypedLineCase{"FitsTheField", "abcde\r", "abcde"},
        TypedLineCase{"OneTooMany", "abcdef\r", "", "is longer than the field's 5 characters"},
        TypedLineCase{"Blank", "a b\r", "", "holds a blank"},
        TypedLineCase{"Tab", "a\tb\r", "", "holds a control character"},
        TypedLineCase{"NoSuchCharacter",
                      "a\xFF"
                      "b\r",
                      "", "holds a character code page 437 lacks"},
        TypedLineCase{"Left",
                      std::string("ab\0\x4B"
                                  "c\r",
                                  6),
                      "", "holds a key that types no character"},
        TypedLineCase{"Backspace", "ab\bc\r", "", "holds a key that types no character"},
        TypedLineCase{"CodePage437Letter", "a\xA4o\r", "a\xA4o"}),
    CaseName());

// Typed at a terminal, the same keys are dropped and the user sees it.
TEST_F(ProgramTest, TypedKeysTheFieldCannotTakeAreDropped) {
  console.AddKeys(
      "a b\xFF"
      "cdefg\r");
  std::string text;
  Ending end = RunToEnd([&] { EditLine(text, 5); });
  EXPECT_FALSE(end.ended);
  EXPECT_EQ(text, "abcde");
  EXPECT_TRUE(console.LinesAside().empty());
}

// The terminal showed a typed line's editing keys as they came: acted on,
// they would make another text than the one the user sees.
TEST_F(ProgramTest, ATypedLineWithKeysTheEditorActsOnIsAskedAgain) {
  console.GiveKeysAsTypedLines();
  console.AddKeys({'a', 'b', 0, 75, 'c', 13, 'a', 'b', 8, 13, 0, 83, 13, 'o', 'k', 13});
  std::string text;
  ASSERT_FALSE(RunToEnd([&] { EditLine(text, 5); }).ended);
  EXPECT_EQ(text, "ok");
  EXPECT_EQ(console.LinesAside().size(), 3U);
  console.AddKeys({'a', 27, 13});
  EXPECT_EQ(RunToEnd([&] { EditLine(text, 5); }).code, 1);
}

}  // namespace
