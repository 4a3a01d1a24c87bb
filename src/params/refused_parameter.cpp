/*
 * Words the reason a parameter's value is refused and passes the finished line to FailWithNote
 * under one error, so callers do not go on afterwards. The two number refusals share Refuse and
 * take their reason from WhyNumberRefused; a written answer and a missing parameter lay out lines
 * of their own.
 */
#include "params/refused_parameter.h"

#include <string>

#include "messages/catalogue.h"
#include "messages/screen_reports.h"
#include "platform/shell_quote.h"

namespace {

// An answer longer than a line is shown by its start.
constexpr size_t kLongestAnswerShown = 80;

[[noreturn]] void Refuse(std::string_view parameter, std::string_view typed, std::string_view why) {
  std::string note(parameter);
  note += ' ';
  note += ShellQuotedAlways(typed);
  note += ": ";
  note += why;
  FailWithNote(Error::kNumberFormat, note);
}

}  // namespace

std::string WhyNumberRefused(NumberFault fault, int32_t least, int32_t most) {
  switch (fault) {
    case NumberFault::kOutsideDecimalRange: return "outside -2147483648 to 2147483647";
    case NumberFault::kMoreThan32Bits: return "more than 32 bits";
    case NumberFault::kMalformed: return "not a number";
    case NumberFault::kNone: break;
  }
  // kNone ends here: the text was a number but missed the field's range, so 0 and 255 give
  // "outside 0 to 255".
  return "outside " + std::to_string(least) + " to " + std::to_string(most);
}

void RefuseNumber(std::string_view parameter, std::string_view typed, NumberFault fault) {
  // A fault of kNone has no range to be outside of: it is no number either.
  if (fault == NumberFault::kNone) fault = NumberFault::kMalformed;
  // The range 0, 0 is not used: kNone was replaced above, and the other faults have fixed words.
  Refuse(parameter, typed, WhyNumberRefused(fault, 0, 0));
}

void RefuseOutsideRange(std::string_view parameter, std::string_view typed, int32_t least,
                        int32_t most) {
  Refuse(parameter, typed, WhyNumberRefused(NumberFault::kNone, least, most));
}

void RefuseWrittenAnswer(std::string_view parameter, std::string_view written,
                         std::string_view why) {
  std::string note = "standard input: the answer to ";
  note += parameter;
  note += ' ';
  note += ShellQuotedAlways(written.substr(0, kLongestAnswerShown));
  // An answer of exactly 80 bytes is shown whole. The dots follow the closing quote, so they do
  // not read as part of the answer.
  if (written.size() > kLongestAnswerShown) note += "...";
  note += ' ';
  note += why;
  FailWithNote(Error::kNumberFormat, note);
}

void RefuseMissing(std::string_view parameter, std::string_view why) {
  std::string note(parameter);
  note += " missing: ";
  note += why;
  FailWithNote(Error::kNumberFormat, note);
}
