// A language file that tries to drive the terminal: escape sequences, other
// control bytes and very long lines in help lines and texts. They show as
// glyphs, cut at their limits, and none of their bytes reaches the terminal
// as a sequence of its own.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/named_case.h"
#include "support/tmux_terminal.h"

namespace {

const std::string kEscapes = "\x1B[2J\x1B]0;title\x07\x1B[?1049h";
// Ctrl-A, Ctrl-_, DEL, the CSI of code page 437's upper half, NUL.
const std::string kControls = std::string("\x01\x1F\x7F\x9B\x00!", 6);
const std::string kEscapeGlyphs = "←[2J←]0;title←[?1049h";  // the BEL beeps
const std::string kControlGlyphs = "☺▼⌂¢ !";

std::string Line(const std::string& start, char fill, size_t length) {
  return start + std::string(length - start.size(), fill);
}

std::string HostileFile() {
  std::vector<std::string> lines = {
      "[1 Ayuda]", kEscapes + kControls,
      // A 255th character that shows where the cut is.
      Line(std::string(254, '3') + "E", 'x', 300), Line(std::string(254, '5') + "F", 'y', 5000),
      ";", "[2 Interfaz]", "\x1B[2J\x1B]0;title\x07Zup", "Abortado.",
      "Origen: ", "Destino: ", "Pos: ", "Cuanto: ", "Xor: ", "Mismo (S/N)? ", "Existe (S/A)? ",
      Line("\x1B[?1049h", 'S', 300), Line("\x1B]0;pwned\x07\x1B[?1049h", 'c', 5000), "[3 Errores]",
      Line("\x1B[?1049h", 'e', 300), "Parametros.", Line("\x1B]0;t\x07", 'n', 5000), "Demasiados.",
      "Destino ", "Cerrar origen ", "Cerrar destino ", "Temporal", "[4 Teclas]", "S", "N", "S", "A",
      "P"};
  std::string file;
  for (const std::string& line : lines) file += line + "\r\n";
  return file;
}

// The title's text is 33 bytes, its BEL among them: centred from column 24.
const std::string kTitleRow =
    std::string(23, ' ') + "←[2J←]0;titleZup - v " ZUPLAN_PROJECT_VERSION " - POSIX";

struct HostileCase {
  std::string name;
  std::vector<std::string> arguments;
  int exitCode;
  std::vector<std::pair<int, std::string>> rows;  // row number, its text
  std::string sentOnly;  // shown during the run only, so seen in the bytes sent
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

const std::vector<HostileCase> kCases = {
    {"Help",
     {"/?"},
     0,
     {{2, kTitleRow},
      {5, kEscapeGlyphs + kControlGlyphs},
      {6, std::string(80, '3')},
      {8, std::string(80, '3')},
      {9, std::string(14, '3') + "E"},
      {10, std::string(80, '5')},
      {12, std::string(80, '5')},
      {13, std::string(14, '5') + "F"}},
     ""},
    {"Completion",
     {"src.dat", "dst.dat", "0", "100"},
     0,
     {{2, kTitleRow}, {5, "←]0;pwned←[?1049h" + std::string(52, 'c') + "100 bytes."}},
     "←[?1049h" + std::string(62, 'S')},
    {"Error",
     {"nosuch.dat", "dst.dat", "0", "0"},
     2,
     {{2, kTitleRow},
      {5, std::string(5, ' ') + "←[?1049h" + std::string(62, 'e')},
      {6, std::string(5, ' ') + "←]0;t" + std::string(64, 'n')}},
     ""},
};

// Every code point of valid UTF-8 text; false when it is not valid.
bool CodePoints(const std::string& text, std::vector<char32_t>* points) {
  std::string_view rest = text;
  while (!rest.empty()) {
    char32_t point;
    int taken = cp437::DecodeUtf8(rest, &point);
    if (taken <= 0) return false;
    points->push_back(point);
    rest.remove_prefix(static_cast<size_t>(taken));
  }
  return true;
}

// The length of the program's own sequence at the front of `bytes`: cursor
// position, colour, clear, cursor shape, cursor shown; 0 for any other.
size_t OwnSequenceLength(std::string_view bytes) {
  for (std::string_view fixed :
       {"\x1B[H\x1B[2J", "\x1B[?25h", "\x1B[?7l", "\x1B[?7h", "\x1B[0 q", "\x1B[1 q", "\x1B[3 q"}) {
    if (bytes.starts_with(fixed)) return fixed.size();
  }
  if (!bytes.starts_with("\x1B[")) return 0;
  std::vector<std::string> numbers(1);
  size_t at = 2;
  for (; at < bytes.size() &&
         (std::isdigit(static_cast<unsigned char>(bytes[at])) || bytes[at] == ';');
       ++at) {
    if (bytes[at] == ';') numbers.emplace_back();
    else numbers.back() += bytes[at];
  }
  for (const std::string& number : numbers) {
    if (number.empty()) return 0;
  }
  if (at == bytes.size()) return 0;
  bool position = bytes[at] == 'H' && numbers.size() == 2;
  bool colour = bytes[at] == 'm' && numbers[0] == "0" && numbers.size() <= 3 &&
                (numbers.size() < 3 || numbers[1] == "5");
  return position || colour ? at + 1 : 0;
}

// The bytes sent to the terminal: every Esc begins one of the program's own
// sequences, and the text between is UTF-8 without C1 controls. BEL is the
// program's beep.
void ExpectOnlyOwnSequences(const std::string& log) {
  EXPECT_EQ(log.find("\x1B]"), std::string::npos) << "an OSC sequence was sent";
  EXPECT_EQ(log.find("\x1B[?1049"), std::string::npos) << "the other screen was asked for";
  std::string text;
  for (size_t at = 0; at < log.size();) {
    if (log[at] != '\x1B') {
      text += log[at++];
      continue;
    }
    size_t length = OwnSequenceLength(std::string_view(log).substr(at));
    if (length == 0) {
      ADD_FAILURE() << "a sequence not the program's own at byte " << at << ": "
                    << log.substr(at + 1, 32);
      return;
    }
    at += length;
  }
  std::vector<char32_t> points;
  ASSERT_TRUE(CodePoints(text, &points)) << "bytes that are not UTF-8 were sent";
  for (char32_t point : points) {
    bool allowed = point == '\r' || point == '\n' || point == '\a' ||
                   (point >= 0x20 && point < 0x7F) || point >= 0xA0;
    EXPECT_TRUE(allowed) << "a control character sent raw: " << static_cast<uint32_t>(point);
  }
}

class HostileLanguageFile : public ::testing::TestWithParam<HostileCase> {
 protected:
  void SetUp() override {
    program = CopyProgram(ZUPLAN_BINARY, dir.path());
    WriteFile(dir / "zuplan.LNG", HostileFile());
    WriteFile(dir / "src.dat", PatternBytes(1000));
  }
  void TearDown() override { EXPECT_EQ(ReadFile(dir / "zuplan.LNG"), HostileFile()); }

  TempDir dir;
  std::string program;
};

TEST_P(HostileLanguageFile, ShowsGlyphsOnATerminal) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  const HostileCase& c = GetParam();
  TmuxTerminal terminal(dir.path());
  ASSERT_TRUE(terminal.UsePlainShellAndLog(dir / "terminal.log"));
  terminal.StartProgram(program, c.arguments);
  ASSERT_EQ(terminal.WaitForExit(), c.exitCode) << terminal.Screen();
  for (const auto& [row, text] : c.rows) EXPECT_EQ(terminal.Row(row), text) << terminal.Screen();

  std::string log = terminal.LogHolding(dir / "terminal.log", "EXIT=" + std::to_string(c.exitCode));
  ExpectOnlyOwnSequences(log);
  if (!c.sentOnly.empty()) {
    EXPECT_NE(log.find(c.sentOnly), std::string::npos) << "the status line was not sent whole";
    EXPECT_EQ(log.find(c.sentOnly + c.sentOnly.back()), std::string::npos)
        << "the status line was not cut";
  }
}

TEST_P(HostileLanguageFile, LeavesOnlyGlyphsOnStandardOutputWithoutATerminal) {
  const HostileCase& c = GetParam();
  RunResult run = RunProgram(program, c.arguments, dir.path());
  ASSERT_EQ(run.exitCode, c.exitCode) << run.err;
  std::vector<char32_t> points;
  ASSERT_TRUE(CodePoints(run.out, &points)) << "not UTF-8";
  for (char32_t point : points) {
    bool glyph = point == '\n' || (point >= 0x20 && point < 0x7F) || point >= 0xA0;
    EXPECT_TRUE(glyph) << "a control character on standard output: "
                       << static_cast<uint32_t>(point);
  }
  std::vector<std::string> rows;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  for (const auto& [row, text] : c.rows) {
    const auto index = static_cast<size_t>(row - 1);  // rows count from 1
    ASSERT_LT(index, rows.size()) << run.out;
    EXPECT_EQ(rows[index], text) << run.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, HostileLanguageFile, ::testing::ValuesIn(kCases), CaseName());

}  // namespace
