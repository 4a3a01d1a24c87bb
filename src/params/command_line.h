// Fills the job from the command line:
// ZUPLAN [ORIGEN DESTINO POS_ORIGEN CUANTO [BYTE_CODIF]] [[/|-]S] [[/|-]A|P]
#pragma once

#include <string>

struct MessageCatalogue;

// Shows the help and ends, or fills the job: from the command line, or,
// where it holds at most two parameters (none at all included), by the
// dialogue, the switches among them applied first. Parameters in a wrong
// format end the program with error 1.
void ParseCommandLine();

// Whether the switch scan takes `parameter` for one of the switches whose
// letters the catalogue holds.
bool NamesASwitch(const std::string& parameter, const MessageCatalogue& catalogue);
