#include "params/parse_number.h"

namespace {

// The digit's value in base 10, or in base 16 with either case; -1 for a
// character that is no digit there.
int DigitValue(char c, bool hexadecimal) {
  if (c >= '0' && c <= '9') return c - '0';
  if (hexadecimal && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (hexadecimal && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The digits' value; false for a character that is no digit, or a value
// that 32 bits cannot hold.
bool ReadMagnitude(std::string_view digits, bool hexadecimal, uint64_t* magnitude) {
  *magnitude = 0;
  for (char c : digits) {
    int digit = DigitValue(c, hexadecimal);
    if (digit < 0) return false;
    *magnitude = *magnitude * (hexadecimal ? 16 : 10) + static_cast<uint64_t>(digit);
    // Leading zeros cost nothing; stop as soon as 32 bits cannot hold it.
    if (*magnitude > 0xFFFFFFFFull) return false;
  }
  return true;
}

// A decimal number within the signed 32-bit range.
bool DecimalValue(uint64_t magnitude, bool negative, int32_t* value) {
  if (magnitude > (negative ? 2147483648ull : 2147483647ull)) return false;
  *value = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                    : static_cast<int32_t>(magnitude);
  return true;
}

// A hexadecimal number is a 32-bit pattern in two's complement; "-"
// negates it with wrap-around.
int32_t HexadecimalValue(uint64_t magnitude, bool negative) {
  uint32_t bits = static_cast<uint32_t>(magnitude);
  if (negative) bits = 0u - bits;
  return static_cast<int32_t>(bits);
}

}  // namespace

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

  uint64_t magnitude;
  if (!ReadMagnitude(text.substr(i), hexadecimal, &magnitude)) return false;
  if (!hexadecimal) return DecimalValue(magnitude, negative, value);
  *value = HexadecimalValue(magnitude, negative);
  return true;
}
