#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Codes = std::vector<int>;

struct KeyCase {
  const char* name;
  std::string bytes;
  Codes codes;
  bool needsSettle = false;  // the last key is known only once no byte follows
  bool lineMode = false;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

Codes AsCodes(const std::deque<uint8_t>& codes) { return Codes(codes.begin(), codes.end()); }

class KeyDecoderTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoderTest, GivesThePcKeyCodes) {
  const KeyCase& c = GetParam();
  {
    // All bytes in one read.
    KeyDecoder decoder(c.lineMode);
    std::deque<uint8_t> codes;
    decoder.Feed(c.bytes, codes);
    if (!c.needsSettle) {
      EXPECT_EQ(AsCodes(codes), c.codes) << "before Settle";
      EXPECT_FALSE(decoder.Pending());
    }
    decoder.Settle(codes);
    EXPECT_EQ(AsCodes(codes), c.codes);
    EXPECT_FALSE(decoder.Pending());
  }
  {
    // One byte per read, as a slow line delivers them.
    KeyDecoder decoder(c.lineMode);
    std::deque<uint8_t> codes;
    for (char byte : c.bytes) decoder.Feed(std::string(1, byte), codes);
    decoder.Settle(codes);
    EXPECT_EQ(AsCodes(codes), c.codes) << "byte by byte";
  }
}

std::string Esc(const std::string& rest) { return "\x1b" + rest; }

INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyDecoderTest,
    ::testing::Values(
        KeyCase{"Letter", "aZ", {'a', 'Z'}}, KeyCase{"Enter", "\r", {13}},
        KeyCase{"Tab", "\t", {9}}, KeyCase{"BackspaceDel", "\x7f", {8}},
        KeyCase{"BackspaceCtrlH", "\b", {8}},
        // xterm, CSI form
        KeyCase{"CsiUp", Esc("[A"), {0, 72}}, KeyCase{"CsiDown", Esc("[B"), {0, 80}},
        KeyCase{"CsiRight", Esc("[C"), {0, 77}}, KeyCase{"CsiLeft", Esc("[D"), {0, 75}},
        KeyCase{"CsiHome", Esc("[H"), {0, 71}}, KeyCase{"CsiEnd", Esc("[F"), {0, 79}},
        // xterm and tmux, SS3 form (application cursor keys)
        KeyCase{"Ss3Up", Esc("OA"), {0, 72}}, KeyCase{"Ss3Down", Esc("OB"), {0, 80}},
        KeyCase{"Ss3Right", Esc("OC"), {0, 77}}, KeyCase{"Ss3Left", Esc("OD"), {0, 75}},
        KeyCase{"Ss3Home", Esc("OH"), {0, 71}}, KeyCase{"Ss3End", Esc("OF"), {0, 79}},
        KeyCase{"Ss3F1", Esc("OP"), {0, 59}}, KeyCase{"Ss3F2", Esc("OQ"), {0, 60}},
        KeyCase{"Ss3F3", Esc("OR"), {0, 61}}, KeyCase{"Ss3F4", Esc("OS"), {0, 62}},
        // VT220 and tmux: ESC [ n ~
        KeyCase{"Vt220Home", Esc("[1~"), {0, 71}}, KeyCase{"Vt220Ins", Esc("[2~"), {0, 82}},
        KeyCase{"Vt220Del", Esc("[3~"), {0, 83}}, KeyCase{"Vt220End", Esc("[4~"), {0, 79}},
        KeyCase{"Vt220PgUp", Esc("[5~"), {0, 73}}, KeyCase{"Vt220PgDn", Esc("[6~"), {0, 81}},
        KeyCase{"Vt220F5", Esc("[15~"), {0, 63}}, KeyCase{"Vt220F6", Esc("[17~"), {0, 64}},
        KeyCase{"Vt220F7", Esc("[18~"), {0, 65}}, KeyCase{"Vt220F10", Esc("[21~"), {0, 68}},
        KeyCase{"Vt220F11", Esc("[23~"), {0, 133}}, KeyCase{"Vt220F12", Esc("[24~"), {0, 134}},
        // rxvt: Home and End as 7 and 8, F1 to F4 as 11 to 14
        KeyCase{"RxvtHome", Esc("[7~"), {0, 71}}, KeyCase{"RxvtEnd", Esc("[8~"), {0, 79}},
        KeyCase{"RxvtF1", Esc("[11~"), {0, 59}}, KeyCase{"RxvtF4", Esc("[14~"), {0, 62}},
        // The Linux console's F1 to F5
        KeyCase{"LinuxF1", Esc("[[A"), {0, 59}}, KeyCase{"LinuxF3", Esc("[[C"), {0, 61}},
        KeyCase{"LinuxF5", Esc("[[E"), {0, 63}},
        // Alt+letter
        KeyCase{"AltA", Esc("a"), {0, 30}}, KeyCase{"AltS", Esc("s"), {0, 31}},
        KeyCase{"AltShiftZ", Esc("Z"), {0, 44}}, KeyCase{"AltM", Esc("m"), {0, 50}},
        KeyCase{"AltO", Esc("O"), {0, 24}, true},
        // A lone Esc, known only when nothing follows
        KeyCase{"LoneEsc", Esc(""), {27}, true}, KeyCase{"EscThenKey", Esc(Esc("[A")), {27, 0, 72}},
        KeyCase{"EscEsc", Esc(Esc("")), {27, 27}, true},
        // Sequences of no key are consumed whole
        KeyCase{"UnknownTilde", Esc("[99~q"), {'q'}}, KeyCase{"BackTab", Esc("[Zq"), {'q'}},
        KeyCase{"DeviceAttributes", Esc("[?1;2cq"), {'q'}},
        KeyCase{"UnknownSs3", Esc("Oxq"), {'q'}}, KeyCase{"LinuxUnknown", Esc("[[Zq"), {'q'}},
        KeyCase{"AltDigit", Esc("1q"), {'q'}},
        KeyCase{"Keys", Esc("[A") + "x" + Esc("[3~") + "\x7f", {0, 72, 'x', 0, 83, 8}},
        // Typed UTF-8 as code page 437
        KeyCase{"Utf8Accents", "\xC3\xA9\xC3\xB1\xC3\xA1", {130, 164, 160}},
        KeyCase{"Utf8Inverted", "\xC2\xBF\xC2\xA1", {168, 173}},
        KeyCase{"Utf8Shade", "\xE2\x96\x91", {176}},
        KeyCase{"Utf8NoGlyph",
                "\xE2\x82\xAC"
                "a\xF0\x9F\x98\x80"
                "b",
                {'a', 'b'}},
        KeyCase{"NotUtf8",
                "\xFF"
                "a\xC3",
                {'a'},
                true},
        // Without a terminal a line feed is Enter, once per line end
        KeyCase{"LineLf", "S\nN\n", {'S', 13, 'N', 13}, false, true},
        KeyCase{"LineCrLf", "S\r\nN\r\n", {'S', 13, 'N', 13}, false, true},
        KeyCase{"LineEmptyLines", "\n\n\r\n", {13, 13, 13}, false, true},
        KeyCase{"LineCrCr", "\r\r", {13, 13}, false, true},
        // ... and an Esc at the end of a line or of the input is Esc
        KeyCase{"LineEscLf", Esc("\n"), {27, 13}, false, true},
        KeyCase{"LineEscCrLf", Esc("\r\n"), {27, 13}, false, true},
        KeyCase{"LineEscAtTheEnd", Esc(""), {27}, true, true},
        KeyCase{"LineTextThenEsc", "ab" + Esc("\n"), {'a', 'b', 27, 13}, false, true},
        KeyCase{"LineEscStillStartsAKey", Esc("[A\n"), {0, 72, 13}, false, true},
        // At a terminal, Esc and Enter together are Alt+Enter: no key
        KeyCase{"AltEnter", Esc("\r") + "q", {'q'}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(KeyDecoder, AnUnfinishedSequenceWaitsForItsRest) {
  KeyDecoder decoder;
  std::deque<uint8_t> codes;
  decoder.Feed("\x1b[1", codes);
  EXPECT_TRUE(codes.empty());
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed("5~", codes);
  EXPECT_EQ(AsCodes(codes), (Codes{0, 63}));
  EXPECT_FALSE(decoder.Pending());
}

}  // namespace
