#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace {

struct GlyphCase {
  int byte;
  char32_t glyph;
};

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

TEST(Cp437, EveryByteButZeroHasItsOwnGlyph) {
  EXPECT_EQ(cp437::Glyph(0), U' ');
  for (int b = 1; b < 256; ++b) {
    EXPECT_EQ(cp437::ByteFor(cp437::Glyph(static_cast<uint8_t>(b))), b) << b;
  }
}

TEST(Cp437, CharactersWithoutAGlyphHaveNoByte) {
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
  EXPECT_EQ(bytes, "/\xA5 \t\x7F\x01");
  EXPECT_TRUE(cp437::FromUtf8Exactly("", &bytes));
  EXPECT_EQ(bytes, "");
  for (const char* text : {"a\xE2\x82\xAC", "\xA5", "a\xC3", "\xC0\xAF", "\xF0\x9F\x98\x80"}) {
    EXPECT_FALSE(cp437::FromUtf8Exactly(text, &bytes)) << text;
  }
}

}  // namespace
