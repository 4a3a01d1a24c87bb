/*
 * Translates between code page 437 bytes and Unicode with one glyph table, indexed by byte in one
 * direction and searched in the other. ToUtf8 passes each byte through Glyph and AppendUtf8. The
 * opposite conversions take one sequence at a time off the front of the text with DecodeUtf8 and
 * look its code point up with ByteFor, except that ASCII is kept as it is. On bad input FromUtf8
 * puts in a substitute and goes on, while FromUtf8Exactly gives up.
 */
#include "platform/cp437.h"

#include <array>

namespace cp437 {
namespace {

// Glyphs of bytes 0 to 31 and 127 are the PC's symbols; 0 shows as a blank.
// Eight bytes a row: two rows hold one row of the code page's table.
// clang-format off
constexpr std::array<char16_t, 256> kGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

}  // namespace

char32_t Glyph(uint8_t byte) { return kGlyphs[byte]; }

// Control codes (below 0x20, and 0x7F) are not in the table, whose entries there are symbols, so
// they give -1. Callers that want to keep them must handle them before calling.
int ByteFor(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<int>(codePoint);
  // Byte 0 and byte 32 share the blank; the blank is 32.
  for (size_t b = 1; b < kGlyphs.size(); ++b) {
    // Printable ASCII was answered above, so these entries cannot match.
    if (b >= 0x20 && b < 0x7F) continue;
    if (kGlyphs[b] == codePoint) return static_cast<int>(b);
  }
  return -1;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    // For example, 0xE9 becomes C3 A9: its top bits give 3, its low six bits 0x29.
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

std::string ToUtf8(std::string_view bytes) {
  std::string out;
  // Only a first guess: ASCII takes one byte and a box-drawing glyph three, and the string grows
  // if need be.
  out.reserve(bytes.size() * 2);
  for (char b : bytes) AppendUtf8(out, Glyph(static_cast<uint8_t>(b)));
  return out;
}

namespace {

// What a sequence's first byte tells: its length (0 for a byte that begins
// none) and the code point's bits it holds.
struct LeadByte {
  int length;
  char32_t bits;
};

LeadByte ReadLeadByte(unsigned char lead) {
  if (lead < 0x80) return {1, lead};
  // C0 and C1 could only begin overlong forms of ASCII, so they are refused here; IsUnicodeScalar
  // therefore checks just lengths 3 and 4 for overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF) return {2, lead & 0x1Fu};
  if (lead >= 0xE0 && lead <= 0xEF) return {3, lead & 0x0Fu};
  if (lead >= 0xF0 && lead <= 0xF4) return {4, lead & 0x07u};
  return {0, 0};
}

// Overlong forms, surrogates and code points beyond Unicode are not UTF-8.
bool IsUnicodeScalar(char32_t cp, int length) {
  if (length == 3 && cp < 0x800) return false;
  if (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return false;
  return cp < 0xD800 || cp > 0xDFFF;
}

}  // namespace

int DecodeUtf8(std::string_view text, char32_t* codePoint) {
  if (text.empty()) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const LeadByte lead = ReadLeadByte(s[0]);
  if (lead.length == 0) return -1;
  char32_t cp = lead.bits;
  for (int i = 1; i < lead.length; ++i) {
    // The bytes present are checked first: E2 alone gives 0, but E2 41 gives -1, since no further
    // bytes could mend it.
    if (static_cast<size_t>(i) >= text.size()) return 0;
    if ((s[i] & 0xC0) != 0x80) return -1;
    // Each byte adds six bits: E2 96 88 goes from 0x2 to 0x96 to 0x2588.
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  if (!IsUnicodeScalar(cp, lead.length)) return -1;
  *codePoint = cp;
  return lead.length;
}

bool IsValidUtf8(std::string_view text) {
  while (!text.empty()) {
    char32_t cp;
    int n = DecodeUtf8(text, &cp);
    // A sequence cut off at the end (0) counts as invalid too, as no more text follows.
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string FromUtf8(std::string_view utf8, char missing) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t cp;
    int n = DecodeUtf8(utf8, &cp);
    if (n <= 0) {
      out += missing;
      // Dropping a single byte lets decoding pick up again at the next valid start. A cut-off E2
      // 96 thus gives `missing` twice, once for each byte.
      utf8.remove_prefix(1);
      continue;
    }
    utf8.remove_prefix(static_cast<size_t>(n));
    // Without this, a line feed would become `missing`, because ByteFor knows no control codes.
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    int b = ByteFor(cp);
    out += b < 0 ? missing : static_cast<char>(b);
  }
  return out;
}

bool FromUtf8Exactly(std::string_view utf8, std::string* bytes) {
  bytes->clear();
  while (!utf8.empty()) {
    char32_t cp;
    int n = DecodeUtf8(utf8, &cp);
    // On failure `bytes` keeps what was converted before the bad spot, so it is only meaningful
    // when the result is true.
    if (n <= 0) return false;
    utf8.remove_prefix(static_cast<size_t>(n));
    int b = cp < 0x80 ? static_cast<int>(cp) : ByteFor(cp);
    if (b < 0) return false;
    *bytes += static_cast<char>(b);
  }
  return true;
}

}  // namespace cp437
