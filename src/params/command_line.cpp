#include "params/command_line.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "job/job.h"
#include "messages/catalogue.h"
#include "messages/language.h"
#include "messages/screen_reports.h"
#include "params/dialogue.h"
#include "params/parse_number.h"
#include "platform/cp437.h"
#include "platform/parameters.h"

namespace {

// A parameter in the letters of the language file (code page 437), for
// comparing with the help and the switches; empty, which matches nothing,
// when it is not UTF-8, holds a character code page 437 lacks, or holds a
// blank or a control character, which on a DOS command line would have
// separated two parameters and never belonged to one.
std::string AsTyped(const std::string& parameter) {
  std::string typed;
  if (!cp437::FromUtf8Exactly(parameter, &typed)) return {};
  for (unsigned char c : typed) {
    if (c <= ' ') return {};
  }
  return typed;
}

// Whether the parameter is a piece of the pattern; an empty one never is.
bool FoundIn(const std::string& parameter, std::string_view pattern) {
  return !parameter.empty() && pattern.find(parameter) != std::string_view::npos;
}

// "/S -S" for the letter S: the letter alone, behind a slash or a hyphen,
// and the slash or the hyphen alone.
std::string SwitchPattern(char letter) {
  std::string pattern = "/";
  pattern += letter;
  pattern += " -";
  pattern += letter;
  return pattern;
}

void ApplySwitches(const std::string& parameter) {
  if (FoundIn(parameter, SwitchPattern(Catalogue.KeyLetter[3]))) {
    TheJob.replaceSourceSilently = true;
  }
  if (FoundIn(parameter, SwitchPattern(Catalogue.KeyLetter[4]))) {
    TheJob.askIfDestinationExists = false;
    TheJob.appendToDestination = true;
  }
  if (FoundIn(parameter, SwitchPattern(Catalogue.KeyLetter[5]))) {
    TheJob.askIfDestinationExists = false;
  }
}

}  // namespace

void ParseCommandLine() {
  if (FoundIn(AsTyped(ParamStr(1)), "-? /?")) ShowHelp();

  // Three parameters are neither a job nor a start of the dialogue.
  if (ParamCount() == 3) FailWith(1);

  int positional = 0;
  if (ParamCount() >= 4) {
    TheJob.ORIGEN = ParamStr(1);
    TheJob.DESTINO = ParamStr(2);
    int32_t number;
    if (!ParseNumber(ParamStr(3), &number)) FailWith(1);
    TheJob.POS_ORIGEN = number;
    if (!ParseNumber(ParamStr(4), &number)) FailWith(1);
    TheJob.CUANTO = number;
    // Values the job cannot use are a wrong format as well.
    if (TheJob.POS_ORIGEN < 0 || TheJob.CUANTO == INT32_MIN) FailWith(1);
    positional = 4;
    bool coded = ParseNumber(ParamStr(5), &number);
    TheJob.BYTE_CODIF = number;
    if (coded) {
      if (number < -1 || number > 255) FailWith(1);
      positional = 5;
    }
  }

  ApplySwitches(AsTyped(ParamStr(positional + 1)));
  ApplySwitches(AsTyped(ParamStr(positional + 2)));

  if (ParamCount() <= 2) AskParameters();
}
