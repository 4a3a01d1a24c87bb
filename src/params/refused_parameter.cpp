/*
 * Composes one diagnostic line, parameter first and reason last, and ends the program through
 * FailWithNote with the number format error. Refuse quotes the value as typed; RefuseMissing goes
 * its own way, having no value to quote.
 */
#include "params/refused_parameter.h"

#include <string>

#include "messages/catalogue.h"
#include "messages/screen_reports.h"
#include "platform/shell_quote.h"

namespace {

[[noreturn]] void Refuse(std::string_view parameter, std::string_view typed, std::string_view why) {
  std::string note(parameter);
  note += ' ';
  note += ShellQuotedAlways(typed);
  note += ": ";
  note += why;
  FailWithNote(Error::kNumberFormat, note);
}

}  // namespace

void RefuseNumber(std::string_view parameter, std::string_view typed, NumberFault fault) {
  // The cases need no break because Refuse never returns; kNone shares the malformed wording.
  switch (fault) {
    case NumberFault::kOutsideDecimalRange:
      Refuse(parameter, typed, "outside -2147483648 to 2147483647");
    case NumberFault::kMoreThan32Bits: Refuse(parameter, typed, "more than 32 bits");
    case NumberFault::kNone:
    case NumberFault::kMalformed: break;
  }
  Refuse(parameter, typed, "not a number");
}

void RefuseOutsideRange(std::string_view parameter, std::string_view typed, int32_t least,
                        int32_t most) {
  // For limits 0 and 255 the reason reads "outside 0 to 255".
  Refuse(parameter, typed, "outside " + std::to_string(least) + " to " + std::to_string(most));
}

void RefuseMissing(std::string_view parameter, std::string_view why) {
  std::string note(parameter);
  note += " missing: ";
  note += why;
  FailWithNote(Error::kNumberFormat, note);
}
