// Names and values in the diagnostic line as a shell would need them typed,
// the way the system's own tools show them: always on one line, never a
// control byte, a C1 control or a broken UTF-8 sequence sent raw.
#pragma once

#include <string>
#include <string_view>

// The bytes as they stand when no shell would need them quoted (a.dat,
// dir/año.bin); else in single quotes ('with space.bin', 'ZUPLAN.$$$'),
// a single quote as \', and what cannot be shown (control bytes, DEL, C1
// controls raw or in UTF-8, the line and paragraph separators, bytes that
// are not UTF-8) as $'\n' or $'\302\233'. The empty name is ''.
std::string ShellQuoted(std::string_view bytes);
// The same, in single quotes even when none are needed ('abc').
std::string ShellQuotedAlways(std::string_view bytes);
// Text in the program's own words, each byte that cannot be shown as "?".
std::string ShownPlainly(std::string_view text);
