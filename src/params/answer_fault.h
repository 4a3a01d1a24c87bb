// Why a field does not take an answer: the words of the line that says so.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class AnswerFault {
  kNone,
  kControlCharacter,
  kBlank,
  kNotUtf8,
  kLacksCodePage437,
  // A character of code page 437 that no field takes (its glyphs below 33).
  kNotForAField,
  kTooLong,
  // A key that types no character (Backspace, an arrow, Shift-Tab), which
  // the terminal showed, or acted on, as the line was typed.
  kEditingKey,
};

// "holds a blank", "is longer than the field's 40 characters", ...
std::string AnswerFaultText(AnswerFault fault, int fieldWidth);

// The fault of a code page 437 byte in a field; kNone for one it takes.
AnswerFault FaultOfByte(uint8_t byte);

// The line that asks for a typed answer again, telling why it was not
// taken: "zuplan: the answer to DESTINO holds a blank; type it again".
std::string TypeAgainLine(std::string_view answerTo, std::string_view why);
