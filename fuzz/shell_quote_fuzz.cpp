// The quoting of names and values in the diagnostic line, on arbitrary
// bytes: the line stays one line of showable characters (valid UTF-8, no
// control byte, no DEL, no C1 control raw or in UTF-8, no line or paragraph
// separator), and a shell reads the quoted form back as the same bytes, as
// a plain reader of single quotes, \' and $'...' escapes reads it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/program_end.h"
#include "platform/shell_quote.h"
#include "program_ending.h"

namespace {

// The code point that starts at `at` and its length in bytes; false for
// bytes that are not UTF-8 (a bad lead or continuation, an overlong form,
// a surrogate, beyond U+10FFFF). Written apart from the program's.
bool DecodePoint(std::string_view text, size_t at, uint32_t* point, size_t* length) {
  const auto lead = static_cast<uint8_t>(text[at]);
  *length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (*length == 0 || at + *length > text.size()) return false;
  *point = *length == 1 ? lead : lead & (0x7Fu >> *length);
  for (size_t i = 1; i < *length; ++i) {
    const auto next = static_cast<uint8_t>(text[at + i]);
    if ((next & 0xC0) != 0x80) return false;
    *point = (*point << 6) | (next & 0x3Fu);
  }
  static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  return *point >= kLeast[*length] && *point <= 0x10FFFF && (*point < 0xD800 || *point > 0xDFFF);
}

// Valid UTF-8 without a control, DEL, a C1 control or a line or paragraph
// separator.
bool ShowableText(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    uint32_t point;
    size_t length;
    if (!DecodePoint(text, at, &point, &length)) return false;
    if (point < 0x20 || (point >= 0x7F && point <= 0x9F)) return false;
    if (point == 0x2028 || point == 0x2029) return false;
    at += length;
  }
  return true;
}

// The escapes of a $'...' from `at`, just after its $', up to and past its
// closing quote; false for a form the quoting never writes.
bool ReadEscapes(std::string_view word, size_t* at, std::string* bytes) {
  static constexpr std::string_view kLetters = "abtnvfr";  // bytes 7 to 13
  while (*at < word.size() && word[*at] != '\'') {
    if (word[*at] != '\\' || *at + 1 >= word.size()) return false;
    const char e = word[*at + 1];
    if (size_t letter = kLetters.find(e); letter != std::string_view::npos) {
      *bytes += static_cast<char>(7 + letter);
      *at += 2;
      continue;
    }
    if (*at + 3 >= word.size()) return false;
    int value = 0;
    for (size_t i = 1; i <= 3; ++i) {
      const char digit = word[*at + i];
      if (digit < '0' || digit > '7') return false;
      value = value * 8 + (digit - '0');
    }
    if (value > 255) return false;
    *bytes += static_cast<char>(value);
    *at += 4;
  }
  if (*at >= word.size()) return false;
  ++*at;
  return true;
}

// One shell word as a shell reads it: '...' as it stands, $'...' with its
// escapes, \x as x, anything else as it stands.
bool ReadBack(std::string_view word, std::string* bytes) {
  bytes->clear();
  for (size_t at = 0; at < word.size();) {
    if (word[at] == '\'') {
      size_t end = word.find('\'', at + 1);
      if (end == std::string_view::npos) return false;
      bytes->append(word.substr(at + 1, end - at - 1));
      at = end + 1;
    } else if (word.compare(at, 2, "$'") == 0) {
      at += 2;
      if (!ReadEscapes(word, &at, bytes)) return false;
    } else if (word[at] == '\\') {
      if (at + 1 >= word.size()) return false;
      *bytes += word[at + 1];
      at += 2;
    } else {
      *bytes += word[at++];
    }
  }
  return true;
}

void CheckQuoted(std::string_view name, const std::string& quoted, bool always) {
  if (!ShowableText(quoted)) PropertyFailed("the quoted form holds what cannot be shown");
  if (quoted.empty()) PropertyFailed("the quoted form is empty");
  if (always && quoted.find_first_of("'\\") == std::string::npos) {
    PropertyFailed("the always-quoted form is not quoted");
  }
  std::string back;
  if (!ReadBack(quoted, &back)) PropertyFailed("the quoted form is no shell word: " + quoted);
  if (back != name) PropertyFailed("the quoted form reads back otherwise: " + quoted);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Names are at most a few thousand bytes.
  if (size > 4096) return 0;
  std::string_view name(reinterpret_cast<const char*>(data), size);
  const std::string quoted = ShellQuoted(name);
  CheckQuoted(name, quoted, false);
  // Bare only when nothing in it needed quoting.
  if (quoted == name && name.find_first_of(" '\"$\\\n\t*?") != std::string_view::npos) {
    PropertyFailed("a name that needs quoting is shown bare");
  }
  CheckQuoted(name, ShellQuotedAlways(name), true);
  const std::string plain = ShownPlainly(name);
  if (!ShowableText(plain)) PropertyFailed("plain text holds what cannot be shown");
  if (plain.size() > name.size()) PropertyFailed("plain text grew");
  const std::string line = DiagnosticLine(name, name);
  if (!ShowableText(line)) PropertyFailed("the diagnostic line holds what cannot be shown");
  return 0;
}
