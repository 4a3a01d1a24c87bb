// Answers given by a script, with nobody to see the field: one the field
// cannot take whole abandons the program rather than name another file.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "params/line_editor.h"
#include "support/program_trap.h"

namespace {

struct ScriptedCase {
  const char* name;
  std::string keys;
  bool taken;
};

void PrintTo(const ScriptedCase& c, std::ostream* out) { *out << c.name; }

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
                         [](const auto& test) { return std::string(test.param.name); });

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

}  // namespace
