/*
 * Feeds scripted keys to EditLine on a test console and checks the returned text, the screen row,
 * the cursor and the way the call ended. Most behaviour sits in one table run by a single
 * parameterised test, which appends Enter to each script so that the call returns. Keys must be
 * queued and the cursor placed before the call, because the field starts at the cursor's column.
 * Separate tests cover what the table cannot express: Esc ending the program, cursor shapes across
 * two calls, and colours.
 */
#include "params/line_editor.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "messages/catalogue.h"
#include "platform/console.h"
#include "support/named_case.h"
#include "support/program_trap.h"

namespace {

// Key scripts: plain codes as characters, extended keys as 0 and a scan code.
const std::string kEnter = "\r";
const std::string kEsc = "\x1b";
const std::string kBackspace = "\b";
const std::string kTab = "\t";
// The length is given because the script begins with a NUL: built from the bare literal, the
// string would stop there and be empty.
const std::string kHome("\0\x47", 2);
const std::string kUp("\0\x48", 2);
const std::string kPageUp("\0\x49", 2);
const std::string kLeft("\0\x4b", 2);
const std::string kRight("\0\x4d", 2);
const std::string kEnd("\0\x4f", 2);
const std::string kDown("\0\x50", 2);
const std::string kPageDown("\0\x51", 2);
const std::string kIns("\0\x52", 2);
const std::string kDel("\0\x53", 2);
const std::string kF1("\0\x3b", 2);
const std::string kF12("\0\x86", 2);

constexpr int kRow = 5;

struct EditCase : NamedCase {
  int startColumn;
  // Cast to uint8_t for the call, so it must stay within 0 to 255.
  int width;
  std::string keys;   // Enter is added at the end
  std::string text;   // the text returned
  // Must be no longer than the columns shown: the padding is an unsigned subtraction, which would
  // wrap to a huge count.
  std::string field;  // what the field's columns show, trailing blanks left out
  int cursorOffset;   // cursor column - start column when Enter was pressed
  size_t capacity = kTextCapacity;
  // -1 means the field takes its full width. Zero is a real value, for a field that gets no
  // column.
  int shownWidth = -1;  // the columns the field takes, when narrowed
};

class EditLineTest : public ProgramTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditLineTest, LeavesTextScreenAndCursor) {
  const EditCase& c = GetParam();
  // A row full of marks shows any write outside the field.
  MoveCursor(1, kRow);
  // Column 80 stays blank, which is why the expected row ends in a space after its 79 marks.
  WriteText(std::string(79, '#'));
  MoveCursor(c.startColumn, kRow);
  console.AddKeys(c.keys + kEnter);

  // Old contents that must not survive: with Enter alone the result is empty.
  std::string text = "earlier";
  Ending end = RunToEnd([&] { EditLine(text, static_cast<uint8_t>(c.width), {}, c.capacity); });

  ASSERT_FALSE(end.ended) << "code " << end.code;
  EXPECT_EQ(text, c.text);
  int shown = c.shownWidth >= 0 ? c.shownWidth : c.width;
  std::string row = console.Screen().RowText(kRow);
  std::string expectedRow = std::string(79, '#') + ' ';
  // Pads with blanks up to the columns shown, so the marks under an unused part of the field must
  // be gone: "KM" in a width of 8 expects six blanks after it.
  std::string field = c.field + std::string(static_cast<size_t>(shown) - c.field.size(), ' ');
  // Columns count from 1 and string positions from 0, so a field at column 10 replaces from
  // position 9. With no columns shown, nothing is replaced.
  expectedRow.replace(static_cast<size_t>(c.startColumn - 1), field.size(), field);
  EXPECT_EQ(row, expectedRow);
  EXPECT_EQ(CursorRow(), kRow);
  // A full field leaves the cursor just behind it: ten characters from column 70 put it on column
  // 80.
  EXPECT_EQ(CursorColumn(), c.startColumn + c.cursorOffset);
  // Dropped and ignored keys make no sound either.
  EXPECT_EQ(console.Bells(), 0);
}

std::string Text(std::initializer_list<uint8_t> codes) {
  return std::string(codes.begin(), codes.end());
}

// A field may reach column 79 at most, so 80 less the start column limits it: width 20 at column
// 70 becomes 10, width 50 at 75 becomes 5, and column 80 leaves none. The capacity narrows it
// likewise, from 8 to 4 in the last case.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditLineTest,
    ::testing::Values(
        EditCase{"EnterFirst", 10, 8, "", "", "", 0},
        EditCase{"BlankAnd255Ignored", 10, 8, Text({32, 255, 33, 254, 32}), Text({33, 254}),
                 Text({33, 254}), 2},
        EditCase{"InsertStopsAtWidth", 10, 3, "ABCDE", "ABC", "ABC", 3},
        EditCase{"InsertFullTextInMiddleDropped", 10, 3, "ABC" + kLeft + "X", "ABC", "ABC", 2},
        EditCase{"OverwriteFullTextAfterEndDropped", 10, 3, "ABC" + kIns + "D", "ABC", "ABC", 3},
        EditCase{"OverwriteAfterHomeReplaces", 10, 3, "ABC" + kIns + "D" + kHome + "XY", "XYC",
                 "XYC", 2},
        EditCase{"OverwriteAppendsUpToWidth", 10, 3, kIns + "ABCDE", "ABC", "ABC", 3},
        EditCase{"OverwriteInsideShortText", 10, 8, "ABC" + kHome + kRight + kIns + "X", "AXC",
                 "AXC", 2},
        EditCase{"InsertBeforeLastByte", 10, 8, "KLN" + kLeft + "M", "KLMN", "KLMN", 3},
        EditCase{"InsertAtStart", 10, 8, "BC" + kHome + "A", "ABC", "ABC", 1},
        EditCase{"InsTwiceIsInsertAgain", 10, 8, "AC" + kLeft + kIns + kIns + "B", "ABC", "ABC", 2},
        EditCase{"DelOnFirstByte", 10, 8, "KLM" + kHome + kDel, "LM", "LM", 0},
        EditCase{"DelInMiddle", 10, 8, "KLM" + kLeft + kLeft + kDel, "KM", "KM", 1},
        EditCase{"DelAfterLastByte", 10, 8, "KLM" + kDel, "KLM", "KLM", 3},
        EditCase{"DelOnFullFieldEndingOn79", 70, 10, "ABCDEFGHIJ" + kHome + kDel, "BCDEFGHIJ",
                 "BCDEFGHIJ", 0},
        EditCase{"BackspaceOnStartColumn", 10, 8, kBackspace + "KLM" + kHome + kBackspace, "KLM",
                 "KLM", 0},
        EditCase{"BackspaceAfterText", 10, 8, "KLM" + kBackspace, "KL", "KL", 2},
        EditCase{"BackspaceInMiddle", 10, 8, "KLM" + kLeft + kBackspace, "KM", "KM", 1},
        EditCase{"RightAfterLastByte", 10, 8, "AB" + kRight, "AB", "AB", 2},
        EditCase{"LeftOnStartColumn", 10, 8, "AB" + kHome + kLeft, "AB", "AB", 0},
        EditCase{"RightThenEnd", 10, 8, "ABC" + kHome + kRight + kEnd, "ABC", "ABC", 3},
        EditCase{"EndOnEmptyText", 10, 8, kEnd, "", "", 0},
        EditCase{"OtherKeysIgnored", 10, 8,
                 "A" + kUp + kDown + kPageUp + kPageDown + kF1 + kF12 + kTab +
                     Text({1, 7, 10, 12, 26, 28, 31}) + "B",
                 "AB", "AB", 2},
        EditCase{"WidthZero", 10, 0, "ABC" + kIns + "D", "", "", 0},
        EditCase{"FieldEndingOnColumn79Insert", 70, 10, "ABCDEFGHIJK", "ABCDEFGHIJ", "ABCDEFGHIJ",
                 10},
        EditCase{"FieldEndingOnColumn79Overwrite", 70, 10, kIns + "ABCDEFGHIJK", "ABCDEFGHIJ",
                 "ABCDEFGHIJ", 10},
        EditCase{"FieldPastTheRowNarrowed", 70, 20, "ABCDEFGHIJKL", "ABCDEFGHIJ", "ABCDEFGHIJ", 10,
                 kTextCapacity, 10},
        EditCase{"FieldPastTheRowNarrowedOverwrite", 75, 50, kIns + "ABCDEFG", "ABCDE", "ABCDE", 5,
                 kTextCapacity, 5},
        EditCase{"FieldOnLastColumnTakesNothing", 80, 5, "AB", "", "", 0, kTextCapacity, 0},
        EditCase{"WidthAboveCapacityNarrowed", 10, 8, "ABCDEF", "ABCD", "ABCD", 4, 4, 4}),
    CaseName());

class EditLineCallTest : public ProgramTest {};

TEST_F(EditLineCallTest, EscAbandonsTheProgram) {
  MoveCursor(28, 5);
  console.AddKeys("AB" + kEsc);
  std::string text;
  Ending end = RunToEnd([&] { EditLine(text, 10); });
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.code, 1);
  // The message stands alone on the row, so the typed AB must be gone.
  EXPECT_EQ(console.Row(5), "                            Abortado por el usuario.");
}

TEST_F(EditLineCallTest, EveryCallStartsInInsertModeWithItsShape) {
  MoveCursor(10, 5);
  console.AddKeys("AC" + kIns + kEnter);
  std::string first;
  ASSERT_FALSE(RunToEnd([&] { EditLine(first, 8); }).ended);
  using Shape = std::pair<uint8_t, uint8_t>;
  // The overwrite shape set by Ins is still there after the return; the next call has to set its
  // own.
  EXPECT_EQ(console.CursorShape(), Shape(0, 15));

  MoveCursor(10, 7);
  // B goes in before C only in insert mode; had overwrite carried over from the first call, the
  // result would be "AB".
  console.AddKeys("AC" + kLeft + "B" + kEnter);
  std::string second;
  ASSERT_FALSE(RunToEnd([&] { EditLine(second, 8); }).ended);
  EXPECT_EQ(second, "ABC");
  // Both calls in order: the first start, its Ins, then the second start.
  EXPECT_EQ(console.CursorShapesSet(), (std::vector<Shape>{{13, 14}, {0, 15}, {13, 14}}));
}

TEST_F(EditLineCallTest, WritesInTheCurrentColours) {
  SetTextColor(14);
  MoveCursor(10, 5);
  console.AddKeys("AB" + kEnter);
  std::string text;
  ASSERT_FALSE(RunToEnd([&] { EditLine(text, 8); }).ended);
  EXPECT_EQ(console.ColorAt(10, 5), 14);
  // Column 17 is the last of the eight, beyond the typed AB, so the field's blanks take the colour
  // too.
  EXPECT_EQ(console.ColorAt(17, 5), 14);
  EXPECT_EQ(console.Screen().Color(), 14);
}

}  // namespace
