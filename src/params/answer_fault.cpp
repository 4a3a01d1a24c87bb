#include "params/answer_fault.h"

#include "platform/key_codes.h"
#include "platform/program_end.h"

namespace {

constexpr uint8_t kBlank = 32;

}  // namespace

std::string AnswerFaultText(AnswerFault fault, int fieldWidth) {
  switch (fault) {
    case AnswerFault::kControlCharacter: return "holds a control character";
    case AnswerFault::kBlank: return "holds a blank";
    case AnswerFault::kNotUtf8: return "is not UTF-8";
    case AnswerFault::kLacksCodePage437: return "holds a character code page 437 lacks";
    case AnswerFault::kNotForAField: return "holds a character no field takes";
    case AnswerFault::kTooLong:
      return "is longer than the field's " + std::to_string(fieldWidth) + " characters";
    case AnswerFault::kEditingKey: return "holds a key that types no character";
    case AnswerFault::kNone: break;
  }
  return {};
}

AnswerFault FaultOfByte(uint8_t byte) {
  if (byte == kBlank) return AnswerFault::kBlank;
  if (byte < kBlank) return AnswerFault::kControlCharacter;
  if (byte == kNoSuchCharacter) return AnswerFault::kLacksCodePage437;
  return AnswerFault::kNone;
}

std::string TypeAgainLine(std::string_view answerTo, std::string_view why) {
  return DiagnosticNote("the answer to " + std::string(answerTo) + " " + std::string(why) +
                        "; type it again");
}
