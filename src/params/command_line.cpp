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
#include "params/refused_parameter.h"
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
  for (char c : typed) {
    if (static_cast<unsigned char>(c) <= ' ') return {};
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

bool IsSwitch(const std::string& typed, const MessageCatalogue& catalogue, Letter letter) {
  return FoundIn(typed, SwitchPattern(catalogue.Key(letter)));
}

void ApplySwitches(const std::string& parameter) {
  if (IsSwitch(parameter, Catalogue, Letter::kOverwrite)) TheJob.replaceSourceSilently = true;
  if (IsSwitch(parameter, Catalogue, Letter::kAppend)) {
    TheJob.askIfDestinationExists = false;
    TheJob.appendToDestination = true;
  }
  if (IsSwitch(parameter, Catalogue, Letter::kOverwriteUnasked)) {
    TheJob.askIfDestinationExists = false;
  }
}

// No parameter, or one or two, which can only be switches: the dialogue
// asks for the job.
bool DialogueAsks() { return ParamCount() <= 2; }

}  // namespace

bool NamesASwitch(const std::string& parameter, const MessageCatalogue& catalogue) {
  const std::string typed = AsTyped(parameter);
  return IsSwitch(typed, catalogue, Letter::kOverwrite) ||
         IsSwitch(typed, catalogue, Letter::kAppend) ||
         IsSwitch(typed, catalogue, Letter::kOverwriteUnasked);
}

void ParseCommandLine() {
  if (FoundIn(AsTyped(ParamStr(1)), "-? /?")) ShowHelp();

  // Three parameters are neither a job nor a start of the dialogue.
  if (ParamCount() == 3) {
    RefuseMissing("CUANTO", "a job takes four or five parameters, the dialogue at most two");
  }

  int positional = 0;
  if (ParamCount() >= 4) {
    TheJob.ORIGEN = ParamStr(1);
    TheJob.DESTINO = ParamStr(2);
    int32_t number;
    NumberFault fault;
    // Values the job cannot use are a wrong format as well.
    if (!ParseNumber(ParamStr(3), &number, &fault)) RefuseNumber("POS_ORIGEN", ParamStr(3), fault);
    if (number < 0) RefuseOutsideRange("POS_ORIGEN", ParamStr(3), 0, INT32_MAX);
    TheJob.POS_ORIGEN = number;
    if (!ParseNumber(ParamStr(4), &number, &fault)) RefuseNumber("CUANTO", ParamStr(4), fault);
    if (number == INT32_MIN) RefuseOutsideRange("CUANTO", ParamStr(4), INT32_MIN + 1, INT32_MAX);
    TheJob.CUANTO = number;
    positional = 4;
    bool coded = ParseNumber(ParamStr(5), &number);
    TheJob.BYTE_CODIF = number;
    if (coded) {
      // -1, no coding, is taken as well.
      if (number < -1 || number > 255) RefuseOutsideRange("BYTE_CODIF", ParamStr(5), 0, 255);
      positional = 5;
    }
  }

  ApplySwitches(AsTyped(ParamStr(positional + 1)));
  ApplySwitches(AsTyped(ParamStr(positional + 2)));

  if (DialogueAsks()) AskParameters();
}
