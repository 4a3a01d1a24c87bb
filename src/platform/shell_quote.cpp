#include "platform/shell_quote.h"

#include <cstdint>

namespace {

bool Between(uint8_t byte, uint8_t low, uint8_t high) { return byte >= low && byte <= high; }

// The length of the character that starts at `at` when it can be shown as
// it stands (printable ASCII, or a whole UTF-8 sequence of a character that
// is neither a control nor a line or paragraph separator); 0 otherwise.
size_t ShowableLength(std::string_view bytes, size_t at) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[at + i]); };
  const uint8_t lead = byte(0);
  if (lead < 0x80) return Between(lead, 0x20, 0x7E) ? 1 : 0;
  const size_t left = bytes.size() - at;
  // The range the second byte must lie in follows from the first: no
  // overlong form, no surrogate, nothing beyond U+10FFFF.
  size_t length;
  uint8_t low = 0x80, high = 0xBF;
  if (Between(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (Between(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (Between(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (left < length || !Between(byte(1), low, high)) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (!Between(byte(i), 0x80, 0xBF)) return 0;
  }
  // U+0080 to U+009F, the C1 controls.
  if (lead == 0xC2 && byte(1) <= 0x9F) return 0;
  // U+2028 and U+2029 break a line for some readers.
  if (lead == 0xE2 && byte(1) == 0x80 && (byte(2) == 0xA8 || byte(2) == 0xA9)) return 0;
  return length;
}

// Characters a shell gives a meaning of its own, and those that start one
// only at the start of a word. The colon would be taken for the end of the
// name in "zuplan: NAME: reason".
bool SpecialToTheShell(char c, bool first) {
  if (c == '#' || c == '~') return first;
  return std::string_view(" !\"$&'()*:;<=>?[\\]^`{|}").find(c) != std::string_view::npos;
}

bool NeedsQuoting(std::string_view bytes) {
  if (bytes.empty()) return true;
  for (size_t at = 0; at < bytes.size();) {
    size_t length = ShowableLength(bytes, at);
    if (length == 0 || (length == 1 && SpecialToTheShell(bytes[at], at == 0))) return true;
    at += length;
  }
  return false;
}

void AppendEscape(std::string& out, uint8_t byte) {
  static constexpr char kLetters[] = "abtnvfr";  // bytes 7 to 13
  out += '\\';
  if (Between(byte, 7, 13)) {
    out += kLetters[byte - 7];
    return;
  }
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

// Runs of showable characters in '...', what cannot be shown in $'...',
// each single quote as \' between them.
std::string Quoted(std::string_view bytes) {
  enum class Open { kNone, kPlain, kEscapes } open = Open::kNone;
  std::string out;
  auto openAs = [&](Open wanted) {
    if (open == wanted) return;
    if (open != Open::kNone) out += '\'';
    if (wanted == Open::kPlain) out += '\'';
    if (wanted == Open::kEscapes) out += "$'";
    open = wanted;
  };
  for (size_t at = 0; at < bytes.size();) {
    size_t length = ShowableLength(bytes, at);
    if (length == 0) {
      openAs(Open::kEscapes);
      AppendEscape(out, static_cast<uint8_t>(bytes[at]));
      ++at;
    } else if (bytes[at] == '\'') {
      openAs(Open::kNone);
      out += "\\'";
      ++at;
    } else {
      openAs(Open::kPlain);
      out.append(bytes.substr(at, length));
      at += length;
    }
  }
  if (bytes.empty()) openAs(Open::kPlain);
  openAs(Open::kNone);
  return out;
}

}  // namespace

std::string ShellQuoted(std::string_view bytes) {
  return NeedsQuoting(bytes) ? Quoted(bytes) : std::string(bytes);
}

std::string ShellQuotedAlways(std::string_view bytes) {
  // A name that needs no quoting is one run of showable characters.
  if (NeedsQuoting(bytes)) return Quoted(bytes);
  std::string out = "'";
  out.append(bytes);
  out += '\'';
  return out;
}

std::string ShownPlainly(std::string_view text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    size_t length = ShowableLength(text, at);
    if (length == 0) {
      out += '?';
      ++at;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  return out;
}
