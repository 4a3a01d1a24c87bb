/*
 * Turns one written line into a field's code page 437 text, or refuses it. TakeWrittenAnswer reads
 * the line, has CheckWrittenAnswer decode and judge it character by character, and draws the field
 * only when no fault was found, since a refusal does not return.
 */
#include "params/written_answer.h"

#include "messages/screen_reports.h"
#include "params/refused_parameter.h"
#include "platform/console.h"
#include "platform/cp437.h"

namespace {

constexpr char32_t kDeleteCharacter = 0x7F;
constexpr char32_t kLastC1Control = 0x9F;
constexpr char32_t kNoBreakSpace = 0xA0;
constexpr uint8_t kFirstTextByte = 33;

AnswerFault FaultOfCharacter(char32_t character) {
  if (character == ' ' || character == kNoBreakSpace) return AnswerFault::kBlank;
  if (character < ' ' || (character >= kDeleteCharacter && character <= kLastC1Control)) {
    return AnswerFault::kControlCharacter;
  }
  return AnswerFault::kNone;
}

}  // namespace

// After a fault `text` may hold the characters accepted so far, so it is usable only with kNone.
AnswerFault CheckWrittenAnswer(std::string_view written, int fieldWidth, std::string* text) {
  text->clear();
  while (!written.empty()) {
    char32_t character;
    const int length = cp437::DecodeUtf8(written, &character);
    if (length <= 0) return AnswerFault::kNotUtf8;
    written.remove_prefix(static_cast<size_t>(length));
    if (AnswerFault fault = FaultOfCharacter(character); fault != AnswerFault::kNone) return fault;
    const int byte = cp437::ByteFor(character);
    if (byte < 0) return AnswerFault::kLacksCodePage437;
    // A character that is no control can still map below 33: a smiling face is byte 1, which the
    // line editor would take for a key.
    if (byte < kFirstTextByte) return AnswerFault::kNotForAField;
    text->push_back(static_cast<char>(byte));
  }
  // Counted after conversion, one byte per character: an accented letter of two UTF-8 bytes takes
  // one column.
  if (static_cast<int>(text->size()) > fieldWidth) return AnswerFault::kTooLong;
  return AnswerFault::kNone;
}

void TakeWrittenAnswer(std::string_view parameter, std::string& text, int fieldWidth) {
  const std::string written = ReadAnswerLine();
  // Tested before the check, which would refuse Esc as a control character.
  if (written == "\x1b") AbortByUser();
  const AnswerFault fault = CheckWrittenAnswer(written, fieldWidth, &text);
  if (fault != AnswerFault::kNone) {
    RefuseWrittenAnswer(parameter, written, AnswerFaultText(fault, fieldWidth));
  }
  // Shown as a typed answer would be: the field's columns, the text over them.
  const int column = CursorColumn();
  WriteText(std::string(static_cast<size_t>(fieldWidth), ' '));
  MoveCursor(column, CursorRow());
  WriteText(text);
}
