/*
 * Makes raw bytes fit for test names by escaping them one at a time; QuotedList puts each
 * parameter through Quoted with its default limit.
 */
#include "support/case_text.h"

#include <cstdio>

std::string Quoted(std::string_view bytes, size_t shown) {
  std::string text = "\"";
  for (size_t i = 0; i < bytes.size() && i < shown; ++i) {
    // Without the cast a byte such as 0xE9 could be negative and print as more than two digits.
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    // ctest takes ; and [ ] in a name for list syntax.
    if (b < 0x20 || b > 0x7E || b == '\\' || b == '"' || b == ';' || b == '[' || b == ']') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      text += hex;
    } else {
      text += static_cast<char>(b);
    }
  }
  text += '"';
  if (bytes.size() > shown) text += "... (" + std::to_string(bytes.size()) + " bytes)";
  return text;
}

std::string QuotedList(const std::vector<std::string>& parameters) {
  // No clash with a parameter spelled none, which appears in quotes.
  if (parameters.empty()) return "none";
  std::string text;
  for (const auto& p : parameters) {
    if (!text.empty()) text += ' ';
    text += Quoted(p);
  }
  return text;
}
