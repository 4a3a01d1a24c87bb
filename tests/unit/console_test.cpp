/*
 * Drives an 80 by 25 text console through its free functions and checks the result on the
 * fixture's console object, which shows the rows, colours and bells they produced. Keys travel the
 * other way: a test queues bytes on that object, then reads them back with the key functions.
 * Cursor, colour and a requested break persist from one call to the next, so the order of calls
 * within a test matters. Calls expected to end the program run inside RunToEnd, which turns the
 * ending into a code and a report that can be compared.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/break_flag.h"
#include "support/case_text.h"
#include "support/named_case.h"
#include "support/program_trap.h"

namespace {

class ConsoleTest : public ProgramTest {
 protected:
  // Takes the column before the row, as MoveCursor does. Both count from 1, so the corners are 1,
  // 1 and 80, 25.
  void ExpectCursor(int column, int row) {
    EXPECT_EQ(CursorColumn(), column);
    EXPECT_EQ(CursorRow(), row);
  }
};

TEST_F(ConsoleTest, WrapsAfterColumn80) {
  // Two cells are left on row 3: a fills column 79, b column 80, and c lands in column 1 of row 4.
  // Row gives the text without trailing blanks, hence 78 spaces plus "ab", and then just "c".
  MoveCursor(79, 3);
  WriteText("abc");
  EXPECT_EQ(console.Row(3), std::string(78, ' ') + "ab");
  EXPECT_EQ(console.Row(4), "c");
  ExpectCursor(2, 4);
  // Filling column 80 already moves the cursor on.
  MoveCursor(80, 6);
  // The z fits in column 80 of row 6, yet the cursor is already at column 1 of row 7 before
  // anything else is written.
  WriteText("z");
  ExpectCursor(1, 7);
}

TEST_F(ConsoleTest, ScrollsAtTheLastRowWithABlankRowInTheCurrentColour) {
  WriteText("first");
  MoveCursor(1, 2);
  WriteText("second");
  MoveCursor(1, 25);
  WriteText("last");
  // The colour changes after "last" is written, so the row scrolled in can be told from the old
  // ones: the new row 25 has colour 14, while row 24 keeps 7.
  SetTextColor(14);
  WriteText("\n");
  EXPECT_EQ(console.Row(1), "second");
  EXPECT_EQ(console.Row(24), "last");
  EXPECT_EQ(console.Row(25), "");
  EXPECT_EQ(console.ColorAt(1, 25), 14);
  EXPECT_EQ(console.ColorAt(1, 24), 7);
  // A line feed alone keeps the column. "last" left the cursor in column 5, and it is still there
  // after the scroll.
  ExpectCursor(5, 25);
  // Wrapping off the last row scrolls too.
  MoveCursor(80, 25);
  // x fills the last cell and the screen scrolls, which carries x up to row 24 and "last" to row
  // 23. y then starts the new row 25.
  WriteText("xy");
  EXPECT_EQ(console.Row(24), std::string(79, ' ') + "x");
  EXPECT_EQ(console.Row(25), "y");
  EXPECT_EQ(console.Row(23), "last");
  ExpectCursor(2, 25);
}

struct ControlCase {
  std::string bytes;  // written from column 5 of row 3
  // Expected text without trailing blanks; an empty string means the row stayed blank.
  std::string row3, row4;
  int column, row;  // the cursor afterwards
  int bells;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ControlCase. Quoting keeps raw control bytes out of the test output.
void PrintTo(const ControlCase& c, std::ostream* out) { *out << Quoted(c.bytes); }

class ControlCodeTest : public ConsoleTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlCodeTest, ActsAsThePcDoes) {
  const ControlCase& c = GetParam();
  MoveCursor(5, 3);
  WriteText(c.bytes);
  EXPECT_EQ(console.Row(3), c.row3);
  EXPECT_EQ(console.Row(4), c.row4);
  ExpectCursor(c.column, c.row);
  EXPECT_EQ(console.Bells(), c.bells);
}

// The blanks in columns 1 to 4, left of the starting column 5.
const std::string k4 = "    ";

// Backspace moves without erasing: in "ab\bc" the c overwrites b in column 6. Seven backspaces
// from column 5 stop at column 1. After "ab\n" the cursor is at column 7 of row 4, so "cd" follows
// six blanks and ends at column 9. The string with a NUL needs its explicit length 3, since a
// plain literal would end at the first byte.
INSTANTIATE_TEST_SUITE_P(Codes, ControlCodeTest,
                         ::testing::Values(ControlCase{"ab\ac", k4 + "abc", "", 8, 3, 1},
                                           ControlCase{"ab\bc", k4 + "ac", "", 7, 3, 0},
                                           ControlCase{"\b\b\b\b\b\b\bX", "X", "", 2, 3, 0},
                                           ControlCase{"ab\ncd", k4 + "ab", k4 + "  cd", 9, 4, 0},
                                           ControlCase{"abc\rX", "X   abc", "", 2, 3, 0},
                                           ControlCase{"ab\r\ncd", k4 + "ab", "cd", 3, 4, 0},
                                           // Other control bytes are characters.
                                           ControlCase{"\x1b[2J", k4 + "\x1b[2J", "", 9, 3, 0},
                                           ControlCase{std::string("\0\t\f", 3),
                                                       k4 + std::string("\0\t\f", 3), "", 8, 3,
                                                       0}));

TEST_F(ConsoleTest, WriteLineEndGoesToColumn1OfTheNextRow) {
  MoveCursor(30, 7);
  WriteLineEnd();
  ExpectCursor(1, 8);
}

TEST_F(ConsoleTest, AMoveOffTheScreenIsIgnored) {
  MoveCursor(10, 12);
  // Covers one step beyond each edge, a negative column and a large pair. A rejected move must
  // leave both coordinates alone, even where one of them is valid.
  for (auto [column, row] : {std::pair{0, 5}, {81, 5}, {5, 0}, {5, 26}, {-1, 3}, {300, 300}}) {
    MoveCursor(column, row);
    ExpectCursor(10, 12);
  }
  MoveCursor(80, 25);
  ExpectCursor(80, 25);
  MoveCursor(1, 1);
  ExpectCursor(1, 1);
}

TEST_F(ConsoleTest, ClearScreenBlanksInTheCurrentColour) {
  WriteText("text");
  SetTextColor(143);
  ClearScreen();
  EXPECT_EQ(console.Row(1), "");
  EXPECT_EQ(console.ColorAt(1, 1), 143);
  // The opposite corner shows that the whole screen took the colour, not just the cells that held
  // text.
  EXPECT_EQ(console.ColorAt(80, 25), 143);
  ExpectCursor(1, 1);
  WriteText("b");
  EXPECT_EQ(console.ColorAt(1, 1), 143);
}

TEST_F(ConsoleTest, AnExtendedKeyIsTwoCodesAndKeepsAKeyWaiting) {
  EXPECT_FALSE(KeyWaiting());
  console.AddKeys({0, 83, 'x'});
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyCode(), 0);
  // The second code of an extended key counts as a waiting key, so a caller that has read 0 can
  // fetch the rest without blocking.
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyCode(), 83);
  EXPECT_EQ(ReadKeyCode(), 'x');
  EXPECT_FALSE(KeyWaiting());
}

// The answer to a question, typed: one key.
struct AnswerKeyCase : NamedCase {
  // Codes as typed; an extended key takes two entries, 0 and then its second code.
  std::vector<uint8_t> keys;
  std::vector<int> answers;  // what each ReadAnswerKey gives, in order
  bool waitingAfter;         // a key still waiting after the last answer
};

class AnswerKeyTest : public ConsoleTest, public ::testing::WithParamInterface<AnswerKeyCase> {};

TEST_P(AnswerKeyTest, IsOneKey) {
  const AnswerKeyCase& c = GetParam();
  for (uint8_t key : c.keys) console.AddKeys({key});
  std::vector<int> answers;
  // The expected answers set the number of reads, so a case can leave a key behind. With 0, 83, 13
  // and two expected answers, the 13 is still waiting afterwards.
  for (size_t i = 0; i < c.answers.size(); ++i) answers.push_back(ReadAnswerKey());
  EXPECT_EQ(answers, c.answers);
  EXPECT_EQ(KeyWaiting(), c.waitingAfter);
}

using Keys = std::vector<uint8_t>;
using Answers = std::vector<int>;

INSTANTIATE_TEST_SUITE_P(Keys, AnswerKeyTest,
                         ::testing::Values(AnswerKeyCase{"TypedIsOneKey", Keys{'S', 'x', 13},
                                                         Answers{'S', 'x', 13}, false},
                                           AnswerKeyCase{"TypedExtendedKeyIsTwoCodes",
                                                         Keys{0, 83, 13}, Answers{0, 83}, true}),
                         CaseName());

// Written by a script: the first character of a line, the rest of the line
// taken with it, and not a byte more; no byte is ever a key waiting.
struct WrittenAnswerCase : NamedCase {
  std::string input;
  std::vector<int> answers;
  std::string left;  // what stays for the next reader
};

class WrittenAnswerKeyTest : public ConsoleTest,
                             public ::testing::WithParamInterface<WrittenAnswerCase> {};

TEST_P(WrittenAnswerKeyTest, IsTheFirstCharacterOfALine) {
  const WrittenAnswerCase& c = GetParam();
  // Script mode makes ReadAnswerKey consume whole lines, where typed keys come back one code at a
  // time.
  console.GiveKeysAsScript();
  console.AddKeys(c.input);
  std::vector<int> answers;
  for (size_t i = 0; i < c.answers.size(); ++i) answers.push_back(ReadAnswerKey());
  EXPECT_EQ(answers, c.answers);
  EXPECT_FALSE(KeyWaiting());
  // Holds even when a line is left over: unread script text does not count as a key that may come.
  EXPECT_FALSE(KeyCanStillArrive());
  EXPECT_EQ(console.InputLeft(), c.left);
  // With a line left over, another read would answer from it instead of reaching the end of input,
  // so those cases skip this check.
  if (c.left.empty()) {
    // The end of input at an answer ends as Ctrl-Break does.
    Ending end = RunToEnd([] { ReadAnswerKey(); });
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.code, 255);
  }
}

// An empty line, a bare CR LF and a line holding one space all answer 13. Esc answers 27 when
// alone on its line, but 255 when more follows. A leading UTF-8 byte order mark is skipped at the
// start of the input and gives 255 on a later line. The two UTF-8 bytes of ñ become the single
// code 0xA4, while the euro sign gives 255.
INSTANTIATE_TEST_SUITE_P(
    Lines, WrittenAnswerKeyTest,
    ::testing::Values(
        WrittenAnswerCase{"LineGoesWithItsAnswer", "S\n", Answers{'S'}, ""},
        WrittenAnswerCase{"RestOfTheLineGoesToo", "Sxy\nN\n", Answers{'S', 'N'}, ""},
        WrittenAnswerCase{"EmptyLineIsEnter", "\n\r\n \nS\n", Answers{13, 13, 13, 'S'}, ""},
        WrittenAnswerCase{"EscAloneIsEsc", "\x1b\n\x1b[B\n", Answers{27, 255}, ""},
        WrittenAnswerCase{"ByteOrderMarkAtTheStartOnly", "\xEF\xBB\xBFS\n\xEF\xBB\xBFS\n",
                          Answers{'S', 255}, ""},
        WrittenAnswerCase{"LetterBeyondAscii", "\xC3\xB1\n\xE2\x82\xAC\n", Answers{0xA4, 255}, ""},
        WrittenAnswerCase{"LastLineWithoutLineEnd", "Sx", Answers{'S'}, ""},
        WrittenAnswerCase{"NextLineStays", "S\nq\n", Answers{'S'}, "q\n"}),
    CaseName());

TEST_F(ConsoleTest, CursorShapeGoesThrough) {
  // Two different values, so that a swapped pair would show.
  SetCursorShape(0, 15);
  EXPECT_EQ(console.CursorShape(), (std::pair<uint8_t, uint8_t>{0, 15}));
}

// Ctrl-Break takes effect at the next key read, key test or write.
struct BreakCase : NamedCase {
  std::function<void()> operation;
};

class BreakTest : public ConsoleTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BreakTest, WritesCaretCAndEndsWith255) {
  // Keys are queued so that the key operations have something to return; the break must still win
  // over them.
  console.AddKeys("abc");
  MoveCursor(10, 3);
  WriteText("xy");
  // Requested after the setup text, because WriteText would itself take the break.
  RequestBreak();
  // Neither a move nor a colour takes the break.
  MoveCursor(20, 3);
  SetTextColor(7);
  Ending end = RunToEnd(GetParam().operation);
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.code, 255);
  EXPECT_EQ(end.report, "zuplan: interrupted: nothing was written");
  // "xy" fills columns 10 and 11, eight blanks reach column 19, and ^C stands at column 20, where
  // the last move put the cursor. The row also proves that the operation did not go ahead: "never"
  // is absent and ClearScreen has cleared nothing.
  EXPECT_EQ(console.Row(3), std::string(9, ' ') + "xy" + std::string(8, ' ') + "^C");
  ExpectCursor(1, 4);
  EXPECT_TRUE(console.Finished());
  // Ending consumes the request, so it cannot end a later operation again.
  EXPECT_FALSE(BreakRequested());
}

INSTANTIATE_TEST_SUITE_P(Operations, BreakTest,
                         ::testing::Values(BreakCase{"ReadKeyCode", [] { ReadKeyCode(); }},
                                           BreakCase{"ReadAnswerKey", [] { ReadAnswerKey(); }},
                                           BreakCase{"KeyWaiting", [] { KeyWaiting(); }},
                                           BreakCase{"WriteText", [] { WriteText("never"); }},
                                           BreakCase{"WriteLineEnd", [] { WriteLineEnd(); }},
                                           BreakCase{"ClearScreen", [] { ClearScreen(); }}),
                         CaseName());

TEST_F(ConsoleTest, TheEndOfTheKeyScriptEndsAsCtrlBreak) {
  console.AddKeys("q");
  MoveCursor(1, 2);
  EXPECT_EQ(ReadKeyCode(), 'q');
  Ending end = RunToEnd([] { ReadKeyCode(); });
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.code, 255);
  // The q was read without being echoed, so ^C starts in column 1.
  EXPECT_EQ(console.Row(2), "^C");
  ExpectCursor(1, 3);
}

TEST_F(ConsoleTest, NoKeysIsNoKeyWaiting) {
  // Asking whether a key waits is harmless on empty input, unlike reading one. RunToEnd is used so
  // that an unexpected ending shows up as a failed check.
  Ending end = RunToEnd([] { EXPECT_FALSE(KeyWaiting()); });
  EXPECT_FALSE(end.ended);
}

}  // namespace
