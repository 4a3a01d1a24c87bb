/*
 * Converts between UTF-8 and the system's 16-bit units, one code point at a time; neither
 * direction reports a failure. A surrogate without its partner survives the trip to UTF-8 and back
 * as three bytes. Malformed UTF-8 does not: it becomes U+FFFD.
 */
#include "platform/windows/wide_text.h"

#include "platform/cp437.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendWide(std::wstring& out, char32_t codePoint) {
  if (codePoint < 0x10000) {
    out += static_cast<wchar_t>(codePoint);
    return;
  }
  // U+1F600 leaves 0xF600 here: its upper bits, 0x3D, give D83D and its low ten, 0x200, give DE00.
  codePoint -= 0x10000;
  out += static_cast<wchar_t>(0xD800 + (codePoint >> 10));
  out += static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF));
}

// A surrogate encoded on its own, as Utf8FromWide writes a lone one:
// ED A0..BF 80..BF.
bool LoneSurrogateAt(std::string_view text, char32_t* unit) {
  if (text.size() < 3) return false;
  auto b0 = static_cast<unsigned char>(text[0]);
  auto b1 = static_cast<unsigned char>(text[1]);
  auto b2 = static_cast<unsigned char>(text[2]);
  // The second byte's range keeps the result a surrogate: ED A0 80 gives D800, ED BF BF gives
  // DFFF.
  if (b0 != 0xED || b1 < 0xA0 || b1 > 0xBF || (b2 & 0xC0) != 0x80) return false;
  *unit = 0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
  return true;
}

}  // namespace

std::wstring WideFromUtf8(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t codePoint;
    int taken = cp437::DecodeUtf8(utf8, &codePoint);
    if (taken <= 0) {
      if (LoneSurrogateAt(utf8, &codePoint)) {
        taken = 3;
      } else {
        // One bad byte costs one replacement character, and decoding resumes at the very next
        // byte.
        codePoint = kReplacement;
        taken = 1;
      }
    }
    AppendWide(out, codePoint);
    utf8.remove_prefix(static_cast<size_t>(taken));
  }
  return out;
}

std::string Utf8FromWide(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    char32_t unit = static_cast<char16_t>(wide[i]);
    if (IsHighSurrogate(unit) && i + 1 < wide.size() &&
        IsLowSurrogate(static_cast<char16_t>(wide[i + 1]))) {
      // The increment consumes the low half, so the loop does not meet it again as a lone one.
      char32_t low = static_cast<char16_t>(wide[++i]);
      cp437::AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    } else {
      cp437::AppendUtf8(out, unit);  // a lone surrogate keeps its unit
    }
  }
  return out;
}
