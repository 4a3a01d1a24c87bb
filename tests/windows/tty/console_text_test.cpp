// Names beyond ASCII at the console: a diagnostic line shows them as the
// screen does, and a character typed with Alt and the keypad's digits is
// part of the name typed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/files.h"
#include "support/named_case.h"
#include "support/tmux_terminal.h"

namespace {

struct DiagnosticNameCase : NamedCase {
  const char* fileName;
};

class DiagnosticOnTheConsole : public ::testing::TestWithParam<DiagnosticNameCase> {};

TEST_P(DiagnosticOnTheConsole, ShowsTheNameAsItIs) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  TmuxTerminal terminal(dir.path());
  const std::string name = GetParam().fileName;
  terminal.RunCommand(std::string(ZUPLAN_BINARY) + " " + name + " x 99999999 0");
  EXPECT_EQ(terminal.WaitForExit(30000), 2) << terminal.Screen();
  EXPECT_TRUE(terminal.WaitFor("zuplan: " + name + ": No such file or directory"))
      << terminal.Screen();
}

INSTANTIATE_TEST_SUITE_P(Windows, DiagnosticOnTheConsole,
                         ::testing::Values(DiagnosticNameCase{"Accented", "año.dat"},
                                           DiagnosticNameCase{"Greek", "Ελλάδα.dat"}),
                         CaseName());

TEST(AltAndTheKeypad, TypeACharacterOfTheName) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  const std::string source = PatternBytes(5000);
  WriteFile(dir / "año.dat", source);
  // Where cmd finds them: in its current folder.
  std::filesystem::copy_file(ZUPLAN_WINDOWS_EXE, dir / "zuplan.exe");
  std::filesystem::copy_file(ZUPLAN_KEYPAD_TYPIST_EXE, dir / "typist.exe");
  TmuxTerminal terminal(dir.path());
  // The keys wait in the console's input for zuplan.exe, run next on it.
  terminal.RunCommand(std::string("WINEPREFIX='") + ZUPLAN_WINE_PREFIX +
                      "' WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= LC_ALL=C.UTF-8 wine cmd "
                      "/c 'typist.exe a alt+0241 o.dat & zuplan.exe'");
  ASSERT_TRUE(RowBecomes(terminal, 5, "Nombre del fichero origen: año.dat", 30000));
  terminal.Keys({"Enter"});
  ASSERT_TRUE(terminal.WaitFor("Fichero de destino (Intro = el mismo):")) << terminal.Screen();
  terminal.Type("part.dat");
  terminal.Keys({"Enter"});
  ASSERT_TRUE(terminal.WaitFor("Posición inicial en el origen (0=inicio):")) << terminal.Screen();
  terminal.Type("0");
  terminal.Keys({"Enter"});
  terminal.Type("0");
  terminal.Keys({"Enter", "Enter"});
  ASSERT_TRUE(terminal.WaitFor("Se han copiado 5000 bytes.", 20000)) << terminal.Screen();
  EXPECT_EQ(terminal.WaitForExit(), 0) << terminal.Screen();
  EXPECT_TRUE(ReadFile(dir / "part.dat") == source);
}

}  // namespace
