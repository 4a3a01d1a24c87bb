/*
 * Checks the mapping between code page 437 bytes and Unicode, one character at a time through
 * Glyph and ByteFor, and over whole strings through ToUtf8, FromUtf8 and FromUtf8Exactly. A few
 * hand-picked pairs and a full reference table fix the values, and round trips then show that the
 * two directions agree. Byte 0 is the exception throughout: it shows as a blank, so its way back
 * leads to byte 32.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace {

struct GlyphCase {
  // An int, so that it streams as a number instead of a character and compares directly with the
  // result of ByteFor, which is -1 when there is no byte.
  int byte;
  char32_t glyph;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a failing row. The
// buffer takes "U+", up to five hex digits and the terminator; snprintf would cut a longer value
// short, not overrun.
void PrintTo(const GlyphCase& c, std::ostream* out) {
  char glyph[8];
  std::snprintf(glyph, sizeof glyph, "U+%04X", static_cast<unsigned>(c.glyph));
  *out << "byte " << c.byte << " " << glyph;
}

class Cp437GlyphTest : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(Cp437GlyphTest, MapsBothWays) {
  const GlyphCase& c = GetParam();
  EXPECT_EQ(cp437::Glyph(static_cast<uint8_t>(c.byte)), c.glyph) << c.byte;
  EXPECT_EQ(cp437::ByteFor(c.glyph), c.byte) << c.byte;
}

// The byte also forms the test's name, so it may appear in one row only: GoogleTest rejects
// duplicate names within a suite.
INSTANTIATE_TEST_SUITE_P(Table, Cp437GlyphTest,
                         ::testing::Values(GlyphCase{1, U'\u263A'}, GlyphCase{7, U'\u2022'},
                                           GlyphCase{10, U'\u25D9'}, GlyphCase{13, U'\u266A'},
                                           GlyphCase{27, U'\u2190'}, GlyphCase{31, U'\u25BC'},
                                           GlyphCase{'A', U'A'}, GlyphCase{'~', U'~'},
                                           GlyphCase{127, U'\u2302'}, GlyphCase{128, U'\u00C7'},
                                           GlyphCase{130, U'\u00E9'}, GlyphCase{158, U'\u20A7'},
                                           GlyphCase{160, U'\u00E1'}, GlyphCase{161, U'\u00ED'},
                                           GlyphCase{162, U'\u00F3'}, GlyphCase{163, U'\u00FA'},
                                           GlyphCase{164, U'\u00F1'}, GlyphCase{168, U'\u00BF'},
                                           GlyphCase{173, U'\u00A1'}, GlyphCase{176, U'\u2591'},
                                           GlyphCase{196, U'\u2500'}, GlyphCase{201, U'\u2554'},
                                           GlyphCase{219, U'\u2588'}, GlyphCase{224, U'\u03B1'},
                                           GlyphCase{225, U'\u00DF'}, GlyphCase{227, U'\u03C0'},
                                           GlyphCase{241, U'\u00B1'}, GlyphCase{254, U'\u25A0'},
                                           GlyphCase{255, U'\u00A0'}),
                         [](const auto& test) { return "Byte" + std::to_string(test.param.byte); });

// Code page 437 as the PC's display shows it, written out here apart from
// the code's own table: byte 0 a blank, the control bytes their glyphs.
constexpr char16_t kReference[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

TEST(Cp437, EveryByteShowsTheGlyphOfTheReferenceTable) {
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(cp437::Glyph(static_cast<uint8_t>(b)), kReference[b]) << b;
    // Bytes 0 and 32 both show as U+0020, and ByteFor answers 32 for it, so the way back cannot
    // hold for byte 0.
    if (b > 0) {
      EXPECT_EQ(cp437::ByteFor(kReference[b]), b) << b;
    }
  }
}

// Needs no reference table: if two bytes shared a glyph, ByteFor could return just one of them and
// the other would fail its round trip.
TEST(Cp437, EveryByteButZeroHasItsOwnGlyph) {
  EXPECT_EQ(cp437::Glyph(0), U' ');
  for (int b = 1; b < 256; ++b) {
    EXPECT_EQ(cp437::ByteFor(cp437::Glyph(static_cast<uint8_t>(b))), b) << b;
  }
}

TEST(Cp437, CharactersWithoutAGlyphHaveNoByte) {
  // The last entry is the Esc control character itself. Byte 27 shows as U+2190, so U+001B has no
  // byte even though its value would fit in one.
  for (char32_t cp : {U'\u20AC', U'\u0151', U'\u00E3', U'\U0001F600', char32_t{0x1B}}) {
    EXPECT_EQ(cp437::ByteFor(cp), -1) << static_cast<uint32_t>(cp);
  }
}

TEST(Cp437, OutputHoldsNoRawControlByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = cp437::ToUtf8(all);
  ASSERT_TRUE(cp437::IsValidUtf8(utf8));
  for (char c : utf8) {
    // Where char is signed, a UTF-8 byte such as 0xE2 would be negative and fail the comparison
    // with 0x20. Byte 27 passes because it is written as U+2190, the bytes E2 86 90.
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << static_cast<int>(byte);
  }
  // And back, with byte 0 shown as a blank.
  std::string expected = all;
  expected[0] = ' ';
  EXPECT_EQ(cp437::FromUtf8(utf8), expected);
}

TEST(Cp437, Utf8Examples) {
  EXPECT_EQ(cp437::ToUtf8("Posici\xA2n \xAD\xA8"), "Posici\xC3\xB3n \xC2\xA1\xC2\xBF");
  // The literal is split because a is a hex digit and would be drawn into the escape before it.
  // The three bytes of U+20AC give one question mark, and the invalid FF gives another.
  EXPECT_EQ(cp437::FromUtf8("\xE2\x82\xAC"
                            "a\xFF"),
            "?a?");
  EXPECT_FALSE(cp437::IsValidUtf8("\xC0\xAF"));      // overlong
  EXPECT_FALSE(cp437::IsValidUtf8("\xED\xA0\x80"));  // surrogate
  EXPECT_FALSE(cp437::IsValidUtf8("\xC3"));          // cut short
}

TEST(Cp437, ExactlyFromUtf8KeepsEveryCharacterOrFails) {
  std::string bytes;
  EXPECT_TRUE(cp437::FromUtf8Exactly("/\xC3\x91 \t\x7F\xE2\x98\xBA", &bytes));
  // Tab and 7F come through unchanged here, although ByteFor has no byte for a control character.
  // U+00D1 becomes A5 and U+263A becomes 01.
  EXPECT_EQ(bytes, "/\xA5 \t\x7F\x01");
  EXPECT_TRUE(cp437::FromUtf8Exactly("", &bytes));
  EXPECT_EQ(bytes, "");
  // In turn: a character without a glyph, a lone continuation byte, a sequence cut short, an
  // overlong form and a character beyond 16 bits. The contents of bytes after a failure are not
  // checked.
  for (const char* text : {"a\xE2\x82\xAC", "\xA5", "a\xC3", "\xC0\xAF", "\xF0\x9F\x98\x80"}) {
    EXPECT_FALSE(cp437::FromUtf8Exactly(text, &bytes)) << text;
  }
}

}  // namespace
