/*
 * Matches a sole parameter exactly; a match prints and never returns here.
 */
#include "params/information_switches.h"

#include "messages/printed_help.h"
#include "platform/parameters.h"

void AnswerInformationSwitches() {
  if (ParamCount() != 1) return;
  if (ParamStr(1) == "--help") PrintHelp();
  if (ParamStr(1) == "--version") PrintVersion();
}
