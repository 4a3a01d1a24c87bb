#include "params/information_switches.h"

#include <string>

#include "messages/language.h"
#include "messages/language_text.h"
#include "messages/printed_help.h"
#include "params/command_line.h"
#include "platform/parameters.h"

void AnswerInformationSwitches() {
  if (ParamCount() != 1) return;
  const std::string parameter = ParamStr(1);
  if (parameter == "--help") PrintHelp();
  if (parameter == "--version") PrintVersion();
  // A language file may have made h a switch's letter; -h then stays that
  // switch.
  if (parameter == "-h" &&
      !NamesASwitch(parameter, CatalogueFromLanguageFile(FoundLanguageFileContent()))) {
    PrintHelp();
  }
}
