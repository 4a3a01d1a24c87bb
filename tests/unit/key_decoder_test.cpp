#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/named_case.h"

namespace {

using Codes = std::vector<int>;

struct KeyCase : NamedCase {
  std::string bytes;
  Codes codes;
  bool needsSettle = false;  // the last key is known only once no byte follows
  bool typedLines = false;
  TerminalFamily family = TerminalFamily::kXterm;
};

// Changes both container and element type, since a deque of uint8_t and a vector of int cannot be
// compared with ==.
Codes AsCodes(const std::deque<uint8_t>& codes) { return Codes(codes.begin(), codes.end()); }

class KeyDecoderTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoderTest, GivesThePcKeyCodes) {
  const KeyCase& c = GetParam();
  {
    // All bytes in one read.
    KeyDecoder decoder(c.typedLines, c.family);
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
    KeyDecoder decoder(c.typedLines, c.family);
    std::deque<uint8_t> codes;
    for (char byte : c.bytes) decoder.Feed(std::string(1, byte), codes);
    decoder.Settle(codes);
    EXPECT_EQ(AsCodes(codes), c.codes) << "byte by byte";
  }
}

// Joining at run time keeps the escape apart from the text after it. Within one literal, \x1ba
// would be a single hex escape, because a is a hex digit, and not Esc followed by the letter.
std::string Esc(const std::string& rest) { return "\x1b" + rest; }

INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyDecoderTest,
    ::testing::Values(
        KeyCase{"Letter", "aZ", {'a', 'Z'}}, KeyCase{"Enter", "\r", {13}},
        KeyCase{"Tab", "\t", {9}}, KeyCase{"BackspaceDel", "\x7f", {8}},
        KeyCase{"BackspaceCtrlH", "\b", {8}}, KeyCase{"CtrlBackslash", "\x1c", {28}},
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
        KeyCase{"UnknownTilde", Esc("[99~q"), {'q'}}, KeyCase{"MetaLeft", Esc("[1;9Dq"), {'q'}},
        KeyCase{"DeviceAttributes", Esc("[?1;2cq"), {'q'}},
        KeyCase{"UnknownSs3", Esc("Oxq"), {'q'}}, KeyCase{"LinuxUnknown", Esc("[[Zq"), {'q'}},
        KeyCase{"AltNul", Esc(std::string(1, '\0')) + "q", {'q'}},
        KeyCase{"ReportNotAKey", Esc("[>1;5Aq"), {'q'}},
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
        // In a typed line a line feed is Enter, once per line end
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
        KeyCase{"LineCtrlBackslash", "\x1c\n", {28, 13}, false, true},
        // At a terminal, Esc and Enter together are Alt+Enter
        KeyCase{"AltEnter", Esc("\r") + "q", {0, 28, 'q'}}),
    CaseName());

// A modified key as the PC's enhanced keyboard gives it: Alt over Ctrl
// over Shift, and no key where the PC has no code.
KeyCase Xterm(const char* name, const std::string& bytes, Codes codes) {
  return KeyCase{name, bytes, std::move(codes)};
}
// Only a row that ends in an ambiguous Esc, such as EscEsc, passes needsSettle; the others must be
// complete before Settle.
KeyCase Rxvt(const char* name, const std::string& bytes, Codes codes, bool needsSettle = false) {
  return KeyCase{name, bytes, std::move(codes), needsSettle, false, TerminalFamily::kRxvt};
}
// This console shares ESC [ 23 ~ for Shift+F1 with rxvt, where xterm sends the same bytes for F11,
// but its plain F1 is ESC [ [ A.
KeyCase Linux(const char* name, const std::string& bytes, Codes codes) {
  return KeyCase{name, bytes, std::move(codes), false, false, TerminalFamily::kLinux};
}

INSTANTIATE_TEST_SUITE_P(
    XtermModified, KeyDecoderTest,
    ::testing::Values(
        // CSI n ; m ~
        Xterm("CtrlDel", Esc("[3;5~"), {0, 147}), Xterm("ShiftDel", Esc("[3;2~"), {0, 83}),
        Xterm("AltDel", Esc("[3;3~"), {0, 163}), Xterm("CtrlAltDel", Esc("[3;7~"), {0, 163}),
        Xterm("CtrlIns", Esc("[2;5~"), {0, 146}), Xterm("AltIns", Esc("[2;3~"), {0, 162}),
        Xterm("CtrlPgUp", Esc("[5;5~"), {0, 132}), Xterm("CtrlPgDn", Esc("[6;5~"), {0, 118}),
        Xterm("AltPgUp", Esc("[5;3~"), {0, 153}), Xterm("AltPgDn", Esc("[6;3~"), {0, 161}),
        Xterm("ShiftF5", Esc("[15;2~"), {0, 88}), Xterm("ShiftF7", Esc("[18;2~"), {0, 90}),
        Xterm("CtrlF7", Esc("[18;5~"), {0, 100}), Xterm("AltF7", Esc("[18;3~"), {0, 110}),
        Xterm("CtrlShiftF7", Esc("[18;6~"), {0, 100}), Xterm("AltShiftF7", Esc("[18;4~"), {0, 110}),
        Xterm("ShiftF10", Esc("[21;2~"), {0, 93}), Xterm("CtrlF10", Esc("[21;5~"), {0, 103}),
        Xterm("AltF10", Esc("[21;3~"), {0, 113}), Xterm("ShiftF11", Esc("[23;2~"), {0, 135}),
        Xterm("CtrlF11", Esc("[23;5~"), {0, 137}), Xterm("AltF11", Esc("[23;3~"), {0, 139}),
        Xterm("ShiftF12", Esc("[24;2~"), {0, 136}), Xterm("CtrlF12", Esc("[24;5~"), {0, 138}),
        Xterm("AltF12", Esc("[24;3~"), {0, 140}), Xterm("NoF13", Esc("[25~q"), {'q'}),
        // CSI 1 ; m X
        Xterm("CtrlLeft", Esc("[1;5D"), {0, 115}), Xterm("CtrlRight", Esc("[1;5C"), {0, 116}),
        Xterm("CtrlUp", Esc("[1;5A"), {0, 141}), Xterm("CtrlDown", Esc("[1;5B"), {0, 145}),
        Xterm("CtrlHome", Esc("[1;5H"), {0, 119}), Xterm("CtrlEnd", Esc("[1;5F"), {0, 117}),
        Xterm("AltHome", Esc("[1;3H"), {0, 151}), Xterm("AltUp", Esc("[1;3A"), {0, 152}),
        Xterm("AltLeft", Esc("[1;3D"), {0, 155}), Xterm("AltRight", Esc("[1;3C"), {0, 157}),
        Xterm("AltEnd", Esc("[1;3F"), {0, 159}), Xterm("AltDown", Esc("[1;3B"), {0, 160}),
        Xterm("ShiftLeft", Esc("[1;2D"), {0, 75}), Xterm("CtrlShiftLeft", Esc("[1;6D"), {0, 115}),
        Xterm("CtrlAltShiftLeft", Esc("[1;8D"), {0, 155}),
        Xterm("CtrlAltShiftDel", Esc("[3;8~"), {0, 163}),
        // A modifier of 0, or none after the ";", is no modifier
        Xterm("ZeroModifierLeft", Esc("[1;0D"), {0, 75}),
        Xterm("EmptyModifierLeft", Esc("[1;D"), {0, 75}),
        Xterm("ZeroModifierDel", Esc("[3;0~"), {0, 83}), Xterm("ShiftF1", Esc("[1;2P"), {0, 84}),
        Xterm("CtrlF4", Esc("[1;5S"), {0, 97}), Xterm("AltF2", Esc("[1;3Q"), {0, 105}),
        Xterm("OlderCtrlLeft", Esc("[5D"), {0, 115}), Xterm("KeypadMiddle", Esc("[E"), {0, 76}),
        Xterm("CtrlKeypadMiddle", Esc("[1;5E"), {0, 143}),
        Xterm("ShiftTab", Esc("[Zq"), {0, 15, 'q'}),
        // SS3 with a modifier
        Xterm("Ss3ShiftF1", Esc("O2P"), {0, 84}), Xterm("Ss3CtrlF3", Esc("O5R"), {0, 96}),
        Xterm("Ss3CtrlLeft", Esc("O1;5D"), {0, 115}),
        // The keypad in application mode
        Xterm("KeypadEnter", Esc("OM"), {13}), Xterm("KeypadStar", Esc("Oj"), {'*'}),
        Xterm("KeypadSlash", Esc("Oo"), {'/'}), Xterm("KeypadMinus", Esc("Om"), {'-'}),
        // Alt with a character: the key that types it, by its Alt code
        Xterm("Alt1", Esc("1"), {0, 120}), Xterm("Alt0", Esc("0"), {0, 129}),
        Xterm("AltMinus", Esc("-"), {0, 130}), Xterm("AltEquals", Esc("="), {0, 131}),
        Xterm("AltExclamation", Esc("!"), {0, 120}), Xterm("AltPlus", Esc("+"), {0, 131}),
        Xterm("AltRightBracket", Esc("]"), {0, 27}), Xterm("AltSemicolon", Esc(";"), {0, 39}),
        Xterm("AltQuote", Esc("'"), {0, 40}), Xterm("AltBackquote", Esc("`"), {0, 41}),
        Xterm("AltBackslash", Esc("\\"), {0, 43}), Xterm("AltComma", Esc(","), {0, 51}),
        Xterm("AltPeriod", Esc("."), {0, 52}), Xterm("AltSlash", Esc("/"), {0, 53}),
        KeyCase{"AltLeftBracket", Esc("["), {0, 26}, true},
        Xterm("AltBackspace", Esc("\x7f"), {0, 14}), Xterm("AltBackspaceCtrlH", Esc("\b"), {0, 14}),
        Xterm("AltTab", Esc("\t"), {0, 165}), Xterm("AltSpace", Esc(" "), {' '}),
        Xterm("AltCtrlA", Esc("\x01"), {0, 30})),
    CaseName());

// The closing character decides what 23 means: with ~ it is Shift+F1 and with ^ Ctrl+Shift+F1, but
// with $ or @ it is F11, giving 135 or 137. An Esc in front counts as Alt only before a key's own
// sequence: ESC ESC [ 18 ~ is Alt+F7, 110, while ESC ESC x is an Esc followed by Alt+X.
INSTANTIATE_TEST_SUITE_P(
    RxvtModified, KeyDecoderTest,
    ::testing::Values(
        // Shift+F1 to F10 come as F11 to F20; F11 and F12 share 23 and 24
        Rxvt("ShiftF1", Esc("[23~"), {0, 84}), Rxvt("ShiftF2", Esc("[24~"), {0, 85}),
        Rxvt("ShiftF3", Esc("[25~"), {0, 86}), Rxvt("ShiftF5", Esc("[28~"), {0, 88}),
        Rxvt("ShiftF7", Esc("[31~"), {0, 90}), Rxvt("ShiftF10", Esc("[34~"), {0, 93}),
        Rxvt("ShiftF11", Esc("[23$"), {0, 135}), Rxvt("ShiftF12", Esc("[24$"), {0, 136}),
        Rxvt("CtrlShiftF1", Esc("[23^"), {0, 94}), Rxvt("CtrlShiftF11", Esc("[23@"), {0, 137}),
        Rxvt("CtrlF1", Esc("[11^"), {0, 94}), Rxvt("CtrlF4", Esc("[14^"), {0, 97}),
        Rxvt("CtrlF7", Esc("[18^"), {0, 100}), Rxvt("CtrlShiftF7", Esc("[31^"), {0, 100}),
        // ^ for Ctrl, $ for Shift, @ for both
        Rxvt("CtrlDel", Esc("[3^"), {0, 147}), Rxvt("ShiftDel", Esc("[3$"), {0, 83}),
        Rxvt("CtrlShiftDel", Esc("[3@"), {0, 147}), Rxvt("CtrlIns", Esc("[2^"), {0, 146}),
        Rxvt("CtrlHome", Esc("[7^"), {0, 119}), Rxvt("CtrlEnd", Esc("[8^"), {0, 117}),
        Rxvt("ShiftHome", Esc("[7$"), {0, 71}), Rxvt("CtrlPgUp", Esc("[5^"), {0, 132}),
        Rxvt("CtrlPgDn", Esc("[6^"), {0, 118}),
        // Ctrl+arrows as ESC O a to d, Shift+arrows as ESC [ a to d
        Rxvt("CtrlUp", Esc("Oa"), {0, 141}), Rxvt("CtrlDown", Esc("Ob"), {0, 145}),
        Rxvt("CtrlRight", Esc("Oc"), {0, 116}), Rxvt("CtrlLeft", Esc("Od"), {0, 115}),
        Rxvt("ShiftUp", Esc("[a"), {0, 72}), Rxvt("ShiftLeft", Esc("[d"), {0, 75}),
        // Alt as an Esc in front of the key's sequence
        Rxvt("AltF7", Esc(Esc("[18~")), {0, 110}), Rxvt("AltDel", Esc(Esc("[3~")), {0, 163}),
        Rxvt("AltLeft", Esc(Esc("[D")), {0, 155}), Rxvt("AltCtrlLeft", Esc(Esc("Od")), {0, 155}),
        Rxvt("AltShiftF1", Esc(Esc("[23~")), {0, 104}), Rxvt("AltA", Esc("a"), {0, 30}),
        Rxvt("EscThenAltX", Esc(Esc("x")), {27, 0, 45}),
        Rxvt("EscEsc", Esc(Esc("")), {27, 27}, true),
        // Unmodified keys as before
        Rxvt("F1", Esc("[11~"), {0, 59}), Rxvt("Home", Esc("[7~"), {0, 71}),
        Rxvt("Up", Esc("[A"), {0, 72}), Rxvt("ShiftTab", Esc("[Z"), {0, 15})),
    CaseName());

// The Linux console gives no modifier with the cursor keys.
INSTANTIATE_TEST_SUITE_P(
    LinuxModified, KeyDecoderTest,
    ::testing::Values(
        Linux("F1", Esc("[[A"), {0, 59}), Linux("F5", Esc("[[E"), {0, 63}),
        Linux("ShiftF1", Esc("[23~"), {0, 84}), Linux("ShiftF2", Esc("[24~"), {0, 85}),
        Linux("ShiftF3", Esc("[25~"), {0, 86}), Linux("ShiftF10", Esc("[34~"), {0, 93}),
        Linux("Home", Esc("[1~"), {0, 71}), Linux("End", Esc("[4~"), {0, 79}),
        Linux("Left", Esc("[D"), {0, 75}), Linux("AltF1", Esc(Esc("[[A")), {0, 104}),
        Linux("AltDel", Esc(Esc("[3~")), {0, 163}), Linux("Alt1", Esc("1"), {0, 120})),
    CaseName());

// A number beyond every key's, however many digits it has, is no key; a
// sequence longer than any key's is none either, and all its bytes go.
KeyCase Line(const char* name, const std::string& bytes, Codes codes, bool needsSettle = false) {
  return KeyCase{name, bytes, std::move(codes), needsSettle, true};
}
std::string Semicolons(int count) {
  std::string ones;
  for (int i = 0; i < count; ++i) ones += "1;";
  return ones;
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, KeyDecoderTest,
    ::testing::Values(Xterm("NumberBeyondEveryKey", Esc("[100003~q"), {'q'}),
                      Xterm("NumberPast32Bits", Esc("[4294967299~q"), {'q'}),      // 2^32 + 3
                      Xterm("ModifierPast32Bits", Esc("[1;4294967301Dq"), {'q'}),  // 2^32 + 5
                      Xterm("ManyDigits", Esc("[" + std::string(28, '9') + "~q"), {'q'}),
                      Xterm("LeadingZeros", Esc("[0003~"), {0, 83}),
                      // A sequence with an intermediate byte: $ there is no rxvt Shift
                      Xterm("IntermediateThenDollar", Esc("[2!$~") + "x", {'x'}),
                      Rxvt("RxvtIntermediateThenDollar", Esc("[2!$~") + "x", {'x'}),
                      // 32 bytes are still a key; 33 are none
                      Xterm("LongestSequence", Esc("[" + std::string(26, '0') + "1;5D"), {0, 115}),
                      Xterm("SequenceTooLong", Esc("[" + std::string(27, '0') + "1;5D") + "q",
                            {'q'}),
                      Xterm("TooLongThenKey", Esc("[" + Semicolons(50) + "D") + Esc("[A"), {0, 72}),
                      Xterm("TooLongEndedByEnter", Esc("[" + Semicolons(50)) + "\r", {13}),
                      Xterm("TooLongSs3", Esc("O" + Semicolons(50) + "Dq"), {'q'}),
                      Rxvt("TooLongAfterAlt", Esc(Esc("[" + Semicolons(50) + "~q")), {'q'}),
                      KeyCase{"TooLongUnended", Esc("[" + Semicolons(50)), {}, true},
                      // In a typed line: a character no key gives, once
                      Line("LineTooLong", Esc("[" + Semicolons(50) + "D") + "x\n", {255, 'x', 13}),
                      Line("LineTooLongUnended", Esc("[" + Semicolons(50)), {255}, true)),
    CaseName());

// The family's word must be the whole name or be followed by a hyphen: linux-16color matches,
// while linuxish falls back to kXterm, as the empty name does.
TEST(TerminalFamily, IsTheOneTermNames) {
  const struct {
    const char* term;
    TerminalFamily family;
  } cases[] = {
      {"xterm-256color", TerminalFamily::kXterm},
      {"screen", TerminalFamily::kXterm},
      {"tmux-256color", TerminalFamily::kXterm},
      {"", TerminalFamily::kXterm},
      {"rxvt", TerminalFamily::kRxvt},
      {"rxvt-unicode-256color", TerminalFamily::kRxvt},
      {"linux", TerminalFamily::kLinux},
      {"linux-16color", TerminalFamily::kLinux},
      {"linuxish", TerminalFamily::kXterm},
  };
  for (const auto& c : cases) EXPECT_EQ(TerminalFamilyNamed(c.term), c.family) << c.term;
}

TEST(KeyDecoder, AnUnfinishedSequenceWaitsForItsRest) {
  KeyDecoder decoder;
  std::deque<uint8_t> codes;
  // ESC [ 1 could still become Home with ~, F5 with 5 ~ or Ctrl+Left with ; 5 D, so no code may
  // come out yet and the decoder must report that it is waiting.
  decoder.Feed("\x1b[1", codes);
  EXPECT_TRUE(codes.empty());
  EXPECT_TRUE(decoder.Pending());
  // The digits of the two reads join into 15, the number of F5, whose code is 63. The final ~
  // completes the key, so nothing is pending and no Settle is needed.
  decoder.Feed("5~", codes);
  EXPECT_EQ(AsCodes(codes), (Codes{0, 63}));
  EXPECT_FALSE(decoder.Pending());
}

// A sequence that never ends costs no more than its bytes: the console
// reads 256 bytes at a time, and a decoder that parsed what it keeps again
// at every read took seconds for a MiB.
TEST(KeyDecoder, AnEndlessSequenceTakesTimeInProportionToItsBytes) {
  const std::string bytes = Esc("[") + Semicolons(512 * 1024);
  KeyDecoder decoder;
  std::deque<uint8_t> codes;
  const auto start = std::chrono::steady_clock::now();
  for (size_t at = 0; at < bytes.size(); at += 256) {
    decoder.Feed(std::string_view(bytes).substr(at, 256), codes);
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took.count(), 0.5);
  EXPECT_TRUE(codes.empty());
  // What follows its end is decoded as ever.
  decoder.Feed("Dx" + Esc("[3~"), codes);
  EXPECT_EQ(AsCodes(codes), (Codes{'x', 0, 83}));
  EXPECT_FALSE(decoder.Pending());
}

}  // namespace
