// The program holds names and texts as UTF-8; the system takes and gives
// them as UTF-16. A name the system holds need not be valid UTF-16 (a lone
// surrogate): such a name travels through the program in the generalised
// form of UTF-8 that keeps every 16-bit unit, so that any file name works.
#pragma once

#include <string>
#include <string_view>

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);
