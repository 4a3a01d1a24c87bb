// The Windows build in a real terminal: Wine gives zuplan.exe a console on
// the tmux terminal (80 x 25), whose keys arrive as the console's key events.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "support/files.h"
#include "support/tmux_terminal.h"

namespace {

// Wine's console on a terminal knows Home and End as xterm sends them, not
// as tmux's key names do (ESC [ 1 ~, ESC [ 4 ~): they go as xterm's bytes.
const std::string kHome = "\x1b[H";
const std::string kEnd = "\x1b[F";

class WindowsConsoleOnTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    source = PatternBytes(5000);
    WriteFile(dir / "big.dat", source);
    terminal = std::make_unique<TmuxTerminal>(dir.path());
  }

  void StartDialogue() {
    terminal->RunCommand(ZUPLAN_BINARY);
    ASSERT_TRUE(terminal->WaitFor("Nombre del fichero origen:", 20000)) << terminal->Screen();
  }

  TempDir dir;
  std::string source;
  std::unique_ptr<TmuxTerminal> terminal;
};

TEST_F(WindowsConsoleOnTerminal, HelpScreenShowsTheLanguageFilesHelp) {
  terminal->RunCommand(std::string(ZUPLAN_BINARY) + " /?");
  EXPECT_EQ(terminal->WaitForExit(30000), 0) << terminal->Screen();
  EXPECT_NE(terminal->Row(2).find("Zuplanero - v " ZUPLAN_PROJECT_VERSION " - Win32"),
            std::string::npos)
      << terminal->Screen();
  EXPECT_EQ(terminal->Row(5), "Para ejecutar este programa, simplemente teclea:");
  // Colour 10, the title's, is the console's bright green.
  EXPECT_NE(terminal->ScreenWithColors().find("\x1b[92mZuplanero"), std::string::npos)
      << terminal->ScreenWithColors();
  EXPECT_EQ(terminal->Row(7),
            "ZUPLAN [ORIGEN DESTINO POS_ORIGEN CUANTO [BYTE_CODIF]] [[/|-]S] [[/|-]A|P]");
  EXPECT_EQ(terminal->Row(18),
            "A: Si ya existe el fichero destino se le anexan los datos sin preguntar.");
  EXPECT_EQ(terminal->Row(21), "O simplemente, ejecútalo sin parámetros.");
}

TEST_F(WindowsConsoleOnTerminal, NoColorLeavesTheConsolesOwnColours) {
  terminal->RunCommand("NO_COLOR=1 " + std::string(ZUPLAN_BINARY) + " /?");
  EXPECT_EQ(terminal->WaitForExit(30000), 0) << terminal->Screen();
  EXPECT_NE(terminal->Row(2).find("Zuplanero - v " ZUPLAN_PROJECT_VERSION " - Win32"),
            std::string::npos);
  EXPECT_EQ(terminal->ScreenWithColors().find("\x1b[92m"), std::string::npos)
      << terminal->ScreenWithColors();
}

// Drawn on the console, and written as text lines where standard output
// was sent.
TEST_F(WindowsConsoleOnTerminal, RedirectedOutputGetsTheFinalScreenToo) {
  terminal->RunCommand(std::string(ZUPLAN_BINARY) + " /? > help.txt");
  EXPECT_EQ(terminal->WaitForExit(30000), 0) << terminal->Screen();
  EXPECT_EQ(terminal->Row(5), "Para ejecutar este programa, simplemente teclea:");
  const std::string text = ReadFile(dir / "help.txt");
  EXPECT_NE(text.find("\nPara ejecutar este programa, simplemente teclea:\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\nO simplemente, ejecútalo sin parámetros.\n"), std::string::npos) << text;
}

// Each field is edited with the editor's keys before Enter takes it.
TEST_F(WindowsConsoleOnTerminal, JobTypedWithTheEditorsKeys) {
  StartDialogue();
  const std::string sourcePrompt = "Nombre del fichero origen: ";
  terminal->Type("xbig.dat");
  terminal->SendBytes(kHome);
  terminal->Keys({"DC"});  // Del under the cursor
  ASSERT_TRUE(RowBecomes(*terminal, 5, sourcePrompt + "big.dat"));
  terminal->Keys({"Enter"});
  ASSERT_TRUE(terminal->WaitFor("Fichero de destino (Intro = el mismo):"));
  terminal->Type("pt.dat");
  terminal->SendBytes(kHome);
  terminal->Keys({"Right"});
  terminal->Type("ar");  // inserted
  ASSERT_TRUE(RowBecomes(*terminal, 7, "Fichero de destino (Intro = el mismo): part.dat"));
  terminal->Keys({"Enter"});
  ASSERT_TRUE(terminal->WaitFor("Posición inicial en el origen (0=inicio):"));
  terminal->Type("1900");
  terminal->SendBytes(kHome);
  terminal->Keys({"Right", "IC"});  // Ins: overwrite from here
  terminal->Type("0");
  ASSERT_TRUE(RowBecomes(*terminal, 9, "Posición inicial en el origen (0=inicio): 1000"));
  terminal->Keys({"Enter"});
  terminal->Type("-5009");
  terminal->Keys({"Left", "Left"});
  terminal->SendBytes(kEnd);
  terminal->Keys({"BSpace", "Up", "Down"});  // Up and Down do nothing
  ASSERT_TRUE(
      RowBecomes(*terminal, 11, "¿Cuántos bytes? (0=hasta el final, -X=hasta X antes): -500"));
  terminal->Keys({"Enter"});
  terminal->Type("$2A");
  terminal->Keys({"Enter"});
  ASSERT_TRUE(terminal->WaitFor("Se han copiado 3500 bytes.", 20000)) << terminal->Screen();
  EXPECT_EQ(terminal->WaitForExit(), 0);
  std::string expected = source.substr(1000, 3500);
  for (char& c : expected) c = static_cast<char>(c ^ 0x2A);
  EXPECT_TRUE(ReadFile(dir / "part.dat") == expected);
}

// Modified keys as the PC gives them, from the console's key events:
// Ctrl+Del (147) does not answer the destination question as Del (83 "S")
// would, nor Alt+F7 (110) as F7 (65 "A"); Ctrl+Left (115 "s") overwrites.
TEST_F(WindowsConsoleOnTerminal, ModifiedKeysAtTheDestinationQuestion) {
  const std::string old = PatternBytes(300, 2);
  WriteFile(dir / "b.dat", old);
  terminal->RunCommand(std::string(ZUPLAN_BINARY) + " big.dat b.dat 0 10");
  ASSERT_TRUE(terminal->WaitFor("(S/A)?", 20000)) << terminal->Screen();
  terminal->SendBytes("\x1b[3;5~");   // Ctrl+Del, as xterm sends it
  terminal->SendBytes("\x1b[18;3~");  // Alt+F7
  terminal->SendBytes("\x1b[1;5D");   // Ctrl+Left
  EXPECT_EQ(terminal->WaitForExit(), 0) << terminal->Screen();
  EXPECT_TRUE(ReadFile(dir / "b.dat") == source.substr(0, 10));
}

TEST_F(WindowsConsoleOnTerminal, CtrlDelDoesNotOverwrite) {
  const std::string old = PatternBytes(300, 2);
  WriteFile(dir / "b.dat", old);
  terminal->RunCommand(std::string(ZUPLAN_BINARY) + " big.dat b.dat 0 10");
  ASSERT_TRUE(terminal->WaitFor("(S/A)?", 20000)) << terminal->Screen();
  terminal->SendBytes("\x1b[3;5~");
  terminal->Type("a");
  EXPECT_EQ(terminal->WaitForExit(), 0) << terminal->Screen();
  EXPECT_TRUE(ReadFile(dir / "b.dat") == old + source.substr(0, 10));
}

TEST_F(WindowsConsoleOnTerminal, EscAbandonsTheProgram) {
  StartDialogue();
  terminal->Type("big.dat");
  terminal->Keys({"Escape"});
  ASSERT_TRUE(terminal->WaitFor("Abortado por el usuario.")) << terminal->Screen();
  EXPECT_EQ(terminal->WaitForExit(), 1);
  EXPECT_FALSE(FileExists(dir / "part.dat"));
}

TEST_F(WindowsConsoleOnTerminal, CtrlCEndsWithExitCode255) {
  StartDialogue();
  terminal->Type("big");
  // Keys still waiting when the break comes are dropped: these are taken.
  ASSERT_TRUE(RowBecomes(*terminal, 5, "Nombre del fichero origen: big"));
  terminal->Keys({"C-c"});
  EXPECT_EQ(terminal->WaitForExit(), 255) << terminal->Screen();
  EXPECT_NE(terminal->Screen().find("big^C"), std::string::npos) << terminal->Screen();
}

// A key pressed during a long copy stops it between two blocks. The status
// line's blink shows as a bright background.
TEST_F(WindowsConsoleOnTerminal, KeyDuringTheCopyAbortsIt) {
  // Two thousand million bytes that take no room, copied to the null device.
  std::filesystem::resize_file(dir / "big.dat", 2000000000);
  terminal->RunCommand(std::string(ZUPLAN_BINARY) + " big.dat NUL 0 0 /P");
  ASSERT_TRUE(terminal->WaitFor("Grabando...", 20000)) << terminal->Screen();
  const std::string colored = terminal->ScreenWithColors();
  EXPECT_NE(colored.find("\x1b[97m\x1b[100mGrabando..."), std::string::npos) << colored;
  terminal->Type("x");
  EXPECT_EQ(terminal->WaitForExit(), 1) << terminal->Screen();
  EXPECT_TRUE(RowBecomes(*terminal, 5, std::string(28, ' ') + "Abortado por el usuario."));
  EXPECT_EQ(terminal->Screen().find("Se han copiado"), std::string::npos);
}

// Below the status line, the row that tells how far the copy has come
// advances; the abort report is drawn without it.
TEST_F(WindowsConsoleOnTerminal, TheProgressRowAdvancesAndAKeyStillAborts) {
  std::filesystem::resize_file(dir / "big.dat", 2000000000);
  terminal->RunCommand(std::string(ZUPLAN_BINARY) + " big.dat NUL 0 0 /P");
  ASSERT_TRUE(terminal->WaitFor(" left", 20000)) << terminal->Screen();
  const std::string first = terminal->Screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  const std::string second = terminal->Screen();
  EXPECT_NE(first, second) << second;
  EXPECT_NE(second.find(" of 1.9 GiB   "), std::string::npos) << second;
  terminal->Type("x");
  EXPECT_EQ(terminal->WaitForExit(), 1) << terminal->Screen();
  EXPECT_TRUE(RowBecomes(*terminal, 5, std::string(28, ' ') + "Abortado por el usuario."));
  EXPECT_EQ(terminal->Screen().find(" left"), std::string::npos) << terminal->Screen();
}

TEST_F(WindowsConsoleOnTerminal, CtrlCDuringTheCopyEndsWithExitCode255) {
  std::filesystem::resize_file(dir / "big.dat", 2000000000);
  terminal->RunCommand(std::string(ZUPLAN_BINARY) + " big.dat NUL 0 0 /P");
  ASSERT_TRUE(terminal->WaitFor("Grabando...", 20000)) << terminal->Screen();
  terminal->Keys({"C-c"});
  EXPECT_EQ(terminal->WaitForExit(), 255) << terminal->Screen();
  EXPECT_NE(terminal->Screen().find("^C"), std::string::npos) << terminal->Screen();
  EXPECT_EQ(terminal->Screen().find("Se han copiado"), std::string::npos);
}

}  // namespace
