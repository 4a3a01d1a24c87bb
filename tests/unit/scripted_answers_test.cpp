// Answers given by a script, with nobody to see the field: one the field
// cannot take whole abandons the program rather than name another file.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "params/line_editor.h"
#include "support/named_case.h"
#include "support/program_trap.h"

namespace {

struct ScriptedCase : NamedCase {
  std::string keys;
  bool taken;
};

class ScriptedAnswerTest : public ProgramTest,
                           public ::testing::WithParamInterface<ScriptedCase> {};

TEST_P(ScriptedAnswerTest, IsTakenWholeOrAbandonsTheProgram) {
  const ScriptedCase& c = GetParam();
  console.GiveKeysAsScript();
  console.AddKeys(c.keys);
  std::string text;
  MoveCursor(10, 5);
  Ending end = RunToEnd([&] { EditLine(text, 5); });
  if (c.taken) {
    EXPECT_FALSE(end.ended);
    EXPECT_EQ(text + "\r", c.keys);
  } else {
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.code, 1);
    EXPECT_EQ(console.Row(5), std::string(28, ' ') + "Abortado por el usuario.");
  }
}

// Typed as a line at a terminal that cannot be drawn on, where the user
// sees the whole line: one the field cannot take is asked for again.
TEST_P(ScriptedAnswerTest, TypedAsALineIsTakenWholeOrAskedAgain) {
  const ScriptedCase& c = GetParam();
  console.GiveKeysAsTypedLines();
  console.AddKeys(c.keys + "ok\r");
  std::string text;
  MoveCursor(10, 5);
  ASSERT_FALSE(RunToEnd([&] { EditLine(text, 5); }).ended);
  EXPECT_EQ(text, c.taken ? c.keys.substr(0, c.keys.size() - 1) : "ok");
  EXPECT_EQ(console.Row(5), std::string(9, ' ') + text);
  EXPECT_EQ(CursorColumn(), 10 + static_cast<int>(text.size()));
}

INSTANTIATE_TEST_SUITE_P(Script, ScriptedAnswerTest,
                         ::testing::Values(ScriptedCase{"FitsTheField", "abcde\r", true},
                                           ScriptedCase{"OneTooMany", "abcdef\r", false},
                                           ScriptedCase{"Blank", "a b\r", false},
                                           ScriptedCase{"Tab", "a\tb\r", false},
                                           ScriptedCase{"NoSuchCharacter",
                                                        "a\xFF"
                                                        "b\r",
                                                        false},
                                           ScriptedCase{"CodePage437Letter", "a\xA4o\r", true}),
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
}

// The terminal showed a typed line's editing keys as they came: acted on,
// they would make another text than the one the user sees.
TEST_F(ProgramTest, ATypedLineWithKeysTheEditorActsOnIsAskedAgain) {
  console.GiveKeysAsTypedLines();
  console.AddKeys({'a', 'b', 0, 75, 'c', 13, 'a', 'b', 8, 13, 0, 83, 13, 'o', 'k', 13});
  std::string text;
  ASSERT_FALSE(RunToEnd([&] { EditLine(text, 5); }).ended);
  EXPECT_EQ(text, "ok");
  console.AddKeys({'a', 27, 13});
  EXPECT_EQ(RunToEnd([&] { EditLine(text, 5); }).code, 1);
}

}  // namespace
