#include "params/parse_number.h"

bool ParseNumber(std::string_view text, int32_t* value) {
  *value = 0;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hexadecimal = i < text.size() && text[i] == '$';
  if (hexadecimal) ++i;
  if (i == text.size()) return false;  // no digit

  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hexadecimal && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (hexadecimal && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    magnitude = magnitude * (hexadecimal ? 16 : 10) + static_cast<uint64_t>(digit);
    // Leading zeros cost nothing; stop as soon as 32 bits cannot hold it.
    if (magnitude > 0xFFFFFFFFull) return false;
  }

  if (hexadecimal) {
    // The 32-bit pattern is two's complement; "-" negates with wrap-around.
    uint32_t bits = static_cast<uint32_t>(magnitude);
    if (negative) bits = 0u - bits;
    *value = static_cast<int32_t>(bits);
    return true;
  }
  if (magnitude > (negative ? 2147483648ull : 2147483647ull)) return false;
  *value = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                    : static_cast<int32_t>(magnitude);
  return true;
}
