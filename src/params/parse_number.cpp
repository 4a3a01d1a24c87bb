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

bool AllDigits(std::string_view digits, bool hexadecimal) {
  for (char c : digits) {
    if (DigitValue(c, hexadecimal) < 0) return false;
  }
  return true;
}

// The digits' value; false for a value that 32 bits cannot hold.
bool ReadMagnitude(std::string_view digits, bool hexadecimal, uint64_t* magnitude) {
  *magnitude = 0;
  for (char c : digits) {
    *magnitude =
        *magnitude * (hexadecimal ? 16 : 10) + static_cast<uint64_t>(DigitValue(c, hexadecimal));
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

bool ParseNumber(std::string_view text, int32_t* value, NumberFault* fault) {
  *value = 0;
  *fault = NumberFault::kMalformed;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hexadecimal = i < text.size() && text[i] == '$';
  if (hexadecimal) ++i;
  std::string_view digits = text.substr(i);
  if (digits.empty() || !AllDigits(digits, hexadecimal)) return false;

  *fault = hexadecimal ? NumberFault::kMoreThan32Bits : NumberFault::kOutsideDecimalRange;
  uint64_t magnitude;
  if (!ReadMagnitude(digits, hexadecimal, &magnitude)) return false;
  if (!hexadecimal && !DecimalValue(magnitude, negative, value)) return false;
  if (hexadecimal) *value = HexadecimalValue(magnitude, negative);
  *fault = NumberFault::kNone;
  return true;
}

bool ParseNumber(std::string_view text, int32_t* value) {
  NumberFault fault;
  return ParseNumber(text, value, &fault);
}
