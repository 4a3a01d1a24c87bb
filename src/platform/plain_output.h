// Plain text on standard output, for a person or a script reading it: in
// the encoding of the user's locale, with no terminal control of any kind.
#pragma once

#include <string>
#include <string_view>

// The character set of the user's locale (LC_ALL, LC_CTYPE, LANG) as the C
// library names it: "UTF-8", "ISO-8859-1", "ANSI_X3.4-1968" for the C locale.
std::string LocaleCodeset();

// The character set a locale's name gives ("es_ES.ISO-8859-15@euro" gives
// "ISO-8859-15", "C.utf8" gives "UTF-8"); the C locale's when it names none.
std::string CodesetOfLocaleName(std::string_view name);

// UTF-8 text in another character set; a character that the set lacks
// becomes what the C library transliterates it to, or "?". A set the C
// library does not know gets ASCII.
std::string InCodeset(std::string_view utf8, const std::string& codeset);

// Writes UTF-8 text to standard output in the locale's character set;
// false when its reader has left, the rest of the text dropped. Any other
// failed or short write is the run-time error report.
bool PrintPlainText(std::string_view utf8);
