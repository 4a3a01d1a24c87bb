// A terminal that cannot be drawn on (TERM unset, empty or dumb): the
// program prints its screens as lines of text and sends no control sequence
// at all; a field's answer is typed as a line, with the terminal's own line
// editing, and a question is still answered by a key.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/named_case.h"
#include "support/tmux_terminal.h"

namespace {

struct PlainCase : NamedCase {
  std::vector<std::string> environment;  // what env is given before the program
};

class PlainTerminal : public ::testing::TestWithParam<PlainCase> {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    source_ = PatternBytes(5000);
    WriteFile(dir_ / "big.dat", source_);
    // Rows enough that nothing scrolls off the screen.
    terminal_ = std::make_unique<TmuxTerminal>(dir_.path(), 80, 50);
    ASSERT_TRUE(terminal_->UsePlainShellAndLog(dir_ / "terminal.log"));
    std::vector<std::string> arguments = GetParam().environment;
    arguments.push_back(ZUPLAN_BINARY);
    terminal_->StartProgram("/usr/bin/env", arguments);
  }

  // Waits for `text` on the screen, then types the line; keys given with it
  // (tmux's names) follow the line's `keysAfter` first characters.
  void Answer(const std::string& text, const std::string& line,
              const std::vector<std::string>& keys = {}, size_t keysAfter = 0) {
    ASSERT_TRUE(terminal_->WaitFor(text)) << terminal_->Screen();
    if (keys.empty()) keysAfter = line.size();
    terminal_->Type(line.substr(0, keysAfter));
    if (!keys.empty()) terminal_->Keys(keys);
    if (keysAfter < line.size()) terminal_->Type(line.substr(keysAfter));
    terminal_->Keys({"Enter"});
  }

  // What the terminal was sent from the program's start on: its own bytes,
  // the shell's, and the terminal's echo of what was typed.
  std::string Log(int code) {
    return terminal_->LogHolding(dir_ / "terminal.log", "EXIT=" + std::to_string(code));
  }

  TempDir dir_;
  std::string source_;
  std::unique_ptr<TmuxTerminal> terminal_;
};

TEST_P(PlainTerminal, RunsTheDialogueAndTheJobAsLinesOfText) {
  WriteFile(dir_ / "part.dat", "old");
  // Refused answers are asked for again, each on a line of its own below
  // the line that says why: one with a key whose sequence the terminal
  // shows (Shift-Tab), one with a blank, a number that is none.
  const std::string again = "; type it again\n";
  Answer("Nombre del fichero origen:", "big.dat", {"BTab"}, 3);
  Answer("big^[[Z.dat\nzuplan: the answer to ORIGEN holds a key that types no character" + again +
             "Nombre del fichero origen:",
         "big.dat");
  Answer("Fichero de destino (Intro = el mismo):", "my part");
  Answer("my part\nzuplan: the answer to DESTINO holds a blank" + again +
             "Fichero de destino (Intro = el mismo):",
         "part.dat");
  Answer("(0=inicio):", "12x");
  Answer("12x\nzuplan: the answer to POS_ORIGEN is not a number" + again +
             "Posición inicial en el origen (0=inicio):",
         "1000");
  Answer("¿Cuántos bytes?", "-500");
  Answer("[De]codificar con XOR", "$2A");
  // The question takes a single key, which is not shown.
  ASSERT_TRUE(terminal_->WaitFor("¿Sobreescribir o Anexar (S/A)?")) << terminal_->Screen();
  terminal_->Type("a");
  ASSERT_EQ(terminal_->WaitForExit(), 0) << terminal_->Screen();
  EXPECT_EQ(ReadFile(dir_ / "part.dat"), "old" + Coded(source_.substr(1000, 3500), 0x2A));

  std::string log = Log(0);
  EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
  for (const std::string& lines : {
           std::string("Nombre del fichero origen: big^[[Z.dat\r\n"
                       "zuplan: the answer to ORIGEN holds a key that types no character; type "
                       "it again\r"),
           std::string("\nNombre del fichero origen: big.dat\r\n"),
           std::string("Fichero de destino (Intro = el mismo): my part\r\n"
                       "zuplan: the answer to DESTINO holds a blank; type it again\r"),
           std::string("\nFichero de destino (Intro = el mismo): part.dat\r\n"),
           std::string("(0=inicio): 12x\r\n"
                       "zuplan: the answer to POS_ORIGEN is not a number; type it again\r"),
           std::string("\nPosición inicial en el origen (0=inicio): 1000\r\n"),
           std::string("¿Sobreescribir o Anexar (S/A)? \r\n" + std::string(15, ' ') +
                       "Grabando... Pulse cualquier tecla para abortar..."),
           std::string(27, ' ') + "Se han copiado 3500 bytes.",
       }) {
    EXPECT_NE(log.find(lines), std::string::npos) << lines << "\n----\n" << log;
  }
  // The title begins a new screen on a line of its own, below what was there.
  std::string screen = terminal_->Screen();
  EXPECT_NE(screen.find("Nombre del fichero origen: big.dat\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\n\n" + std::string(27, ' ') + "Zuplanero - v " ZUPLAN_PROJECT_VERSION),
            std::string::npos)
      << screen;
  EXPECT_TRUE(terminal_->TerminalIsCooked());
}

TEST_P(PlainTerminal, CtrlCInATypedLineEndsWith255) {
  Answer("Nombre del fichero origen:", "big.dat");
  ASSERT_TRUE(terminal_->WaitFor("Fichero de destino")) << terminal_->Screen();
  terminal_->Type("par");
  terminal_->Keys({"C-c"});
  ASSERT_EQ(terminal_->WaitForExit(), 255) << terminal_->Screen();
  // The terminal showed the ^C itself; the line ends after it.
  std::string log = Log(255);
  EXPECT_NE(log.find("(Intro = el mismo): par^C\r"), std::string::npos) << log;
  EXPECT_EQ(log.find("^C^C"), std::string::npos) << log;
  EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
  EXPECT_FALSE(FileExists(dir_ / "part.dat"));
  EXPECT_TRUE(terminal_->TerminalIsCooked());
}

INSTANTIATE_TEST_SUITE_P(Term, PlainTerminal,
                         ::testing::Values(PlainCase{"Dumb", {"TERM=dumb"}},
                                           PlainCase{"Unset", {"-u", "TERM"}},
                                           PlainCase{"Empty", {"TERM="}}),
                         CaseName());

}  // namespace
