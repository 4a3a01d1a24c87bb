// ParseNumber on arbitrary text agrees with a plain reference: the same
// validity, the same value, and 0 whenever the text is not a number; a
// number too large is told only for a text of digits alone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "params/parse_number.h"
#include "program_ending.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Written apart from the program's: digits are counted rather than the
// value watched for overflow.
bool Reference(std::string_view text, int32_t* value) {
  *value = 0;
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return false;
  text.remove_prefix(i);
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const bool hexadecimal = !text.empty() && text[0] == '$';
  if (hexadecimal) text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text) {
    if (hexadecimal ? HexDigit(c) < 0 : (c < '0' || c > '9')) return false;
  }
  size_t first = text.find_first_not_of('0');
  std::string_view significant = first == std::string_view::npos ? "" : text.substr(first);
  if (significant.size() > (hexadecimal ? 8u : 10u)) return false;
  uint64_t magnitude = 0;
  // Every character is a digit by now.
  for (char c : significant) {
    magnitude = magnitude * (hexadecimal ? 16 : 10) + static_cast<uint64_t>(HexDigit(c));
  }
  if (hexadecimal) {
    uint32_t bits = static_cast<uint32_t>(magnitude);
    if (negative) bits = ~bits + 1;
    *value = static_cast<int32_t>(bits);
    return true;
  }
  int64_t signedValue =
      negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  if (signedValue < INT32_MIN || signedValue > INT32_MAX) return false;
  *value = static_cast<int32_t>(signedValue);
  return true;
}

// The form that tells why agrees with the plain one, and tells "too large"
// only for a text of digits alone, of the right base.
void CheckFault(std::string_view text, bool valid, int32_t expected) {
  int32_t value;
  NumberFault fault;
  if (ParseNumber(text, &value, &fault) != valid || value != expected) {
    PropertyFailed("the two forms of ParseNumber differ");
  }
  if (valid != (fault == NumberFault::kNone)) PropertyFailed("a fault for a number, or none");
  if (fault != NumberFault::kOutsideDecimalRange && fault != NumberFault::kMoreThan32Bits) return;
  std::string_view digits = text.substr(text.find_first_not_of(' '));
  if (digits[0] == '+' || digits[0] == '-') digits.remove_prefix(1);
  const bool hexadecimal = digits[0] == '$';
  if (hexadecimal != (fault == NumberFault::kMoreThan32Bits)) PropertyFailed("the wrong base");
  if (hexadecimal) digits.remove_prefix(1);
  for (char c : digits) {
    if (hexadecimal ? HexDigit(c) < 0 : (c < '0' || c > '9')) PropertyFailed("too large?");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The program's texts are at most 255 characters.
  if (size > 255) return 0;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  int32_t value = 12345;
  bool valid = ParseNumber(text, &value);
  int32_t expected;
  bool expectedValid = Reference(text, &expected);
  if (valid != expectedValid) PropertyFailed("validity differs from the reference");
  if (value != expected) PropertyFailed("value differs from the reference");
  if (!valid && value != 0) PropertyFailed("an invalid text gives a value other than 0");
  CheckFault(text, valid, expected);
  return 0;
}
