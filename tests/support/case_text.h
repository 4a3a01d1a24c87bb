// Bytes of a table of cases as they appear in test names and failures:
// one line of plain ASCII, the same on every run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// `bytes` in double quotes, with every byte outside printable ASCII and
// every \ " ; [ ] written as \xNN. A text longer than `shown` bytes is cut
// there and its length given.
std::string Quoted(std::string_view bytes, size_t shown = 64);

// Each parameter Quoted, separated by blanks; "none" for no parameters.
std::string QuotedList(const std::vector<std::string>& parameters);
