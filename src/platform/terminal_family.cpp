/*
 * Picks the family by comparing the start or whole of the name, case included; whatever matches
 * nothing is xterm's.
 */
#include "platform/terminal_family.h"

TerminalFamily TerminalFamilyNamed(std::string_view term) {
  // rxvt, rxvt-unicode, rxvt-unicode-256color ...
  if (term.substr(0, 4) == "rxvt") return TerminalFamily::kRxvt;
  // linux, linux-16color ...
  if (term == "linux" || term.substr(0, 6) == "linux-") return TerminalFamily::kLinux;
  return TerminalFamily::kXterm;
}
