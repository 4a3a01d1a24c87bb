// The dialogue and its line editor on a real terminal, with the keys a
// person presses and the sequences other terminals send for them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/files.h"
#include "support/tmux_terminal.h"

namespace {

const std::string kSourcePrompt = "Nombre del fichero origen: ";

class DialogueOnTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    source = PatternBytes(5000);
    WriteFile(dir / "big.dat", source);
    terminal = std::make_unique<TmuxTerminal>(dir.path());
    terminal->StartProgram(ZUPLAN_BINARY, {});
    ASSERT_TRUE(terminal->WaitFor("Nombre del fichero origen:")) << terminal->Screen();
  }

  // The other four answers, each with Enter.
  void AnswerTheRest(const std::string& destination, const std::string& start,
                     const std::string& count, const std::string& coding) {
    for (const std::string& answer : {destination, start, count, coding}) {
      terminal->Type(answer);
      terminal->Keys({"Enter"});
    }
  }

  TempDir dir;
  std::string source;
  std::unique_ptr<TmuxTerminal> terminal;
};

TEST_F(DialogueOnTerminal, WholeDialogueRunsTheJob) {
  terminal->Type("big.dat");
  terminal->Keys({"Enter"});
  ASSERT_TRUE(terminal->WaitFor("Fichero de destino (Intro = el mismo):"));
  terminal->Type("part.dat");
  terminal->Keys({"Enter"});
  // A refused start is asked for again in the same place.
  terminal->Type("12x");
  terminal->Keys({"Enter"});
  terminal->Type("1000");
  terminal->Keys({"Enter"});
  terminal->Type("-500");
  terminal->Keys({"Enter"});
  terminal->Type("$2A");
  terminal->Keys({"Enter"});
  ASSERT_TRUE(terminal->WaitFor("Se han copiado 3500 bytes.")) << terminal->Screen();
  EXPECT_EQ(terminal->WaitForExit(), 0);
  EXPECT_EQ(ReadFile(dir / "part.dat"), Coded(source.substr(1000, 3500), 0x2A));
  EXPECT_TRUE(terminal->TerminalIsCooked());
}

TEST_F(DialogueOnTerminal, EditsWithTheKeysOfThisTerminal) {
  // Ctrl-S is a key like any other: the terminal does not stop its output.
  terminal->Keys({"C-s"});
  terminal->Type("xbig.dxx");
  terminal->Keys({"Home", "DC", "End", "BSpace", "Left", "IC"});
  terminal->Type("at");  // overwrites the x, then appends
  terminal->Keys({"IC", "Right", "Home", "Left"});
  terminal->Type("./");
  ASSERT_TRUE(RowBecomes(*terminal, 5, kSourcePrompt + "./big.dat"));
  terminal->Keys({"Enter"});
  AnswerTheRest("part.dat", "0", "100", "");
  ASSERT_TRUE(terminal->WaitFor("Se han copiado 100 bytes.")) << terminal->Screen();
  EXPECT_EQ(terminal->WaitForExit(), 0);
  EXPECT_EQ(ReadFile(dir / "part.dat"), source.substr(0, 100));
}

TEST_F(DialogueOnTerminal, EditsWithTheSequencesOfOtherTerminals) {
  terminal->Type("ig.d");
  terminal->SendBytes("\x1bOH");  // Home, application cursor keys
  terminal->Type("b");
  terminal->SendBytes("\x1b[4~");  // End, VT220
  terminal->Type("a");
  terminal->SendBytes("\x1b[7~");  // Home, rxvt
  terminal->Type("./");
  terminal->SendBytes("\x1b[8~");  // End, rxvt
  terminal->Type("tx");
  // Left, its bytes a few milliseconds apart: still one key, not Esc.
  terminal->SendBytesInPieces({"\x1b", "OD"}, 3);
  terminal->SendBytes("\x1b[3~");  // Del
  ASSERT_TRUE(RowBecomes(*terminal, 5, kSourcePrompt + "./big.dat"));
  terminal->Keys({"Enter"});
  AnswerTheRest("part.dat", "10", "0", "$ff");
  ASSERT_TRUE(terminal->WaitFor("Se han copiado 4990 bytes.")) << terminal->Screen();
  EXPECT_EQ(terminal->WaitForExit(), 0);
  EXPECT_EQ(ReadFile(dir / "part.dat"), Coded(source.substr(10), 0xFF));
}

TEST_F(DialogueOnTerminal, EscapeAbandonsTheProgram) {
  terminal->Type("big.dat");
  terminal->Keys({"Escape"});
  ASSERT_TRUE(terminal->WaitFor("Abortado por el usuario.")) << terminal->Screen();
  EXPECT_EQ(terminal->WaitForExit(), 1);
  EXPECT_TRUE(terminal->TerminalIsCooked());
}

TEST_F(DialogueOnTerminal, NamesBeyondAsciiOpenTheFilesLsShows) {
  WriteFile(dir / "a\xC3\xB1o.dat", source.substr(0, 300));
  terminal->Type("a\xC3\xB1o.dat");
  ASSERT_TRUE(RowBecomes(*terminal, 5, kSourcePrompt + "a\xC3\xB1o.dat"));
  terminal->Keys({"Enter"});
  AnswerTheRest(
      "se\xC3\xB1"
      "al.bin",
      "100", "0", "");
  ASSERT_TRUE(terminal->WaitFor("Se han copiado 200 bytes.")) << terminal->Screen();
  EXPECT_EQ(terminal->WaitForExit(), 0);
  EXPECT_EQ(ReadFile(dir / "se\xC3\xB1"
                           "al.bin"),
            source.substr(100, 200));
  terminal->Type("clear; ls");
  terminal->Keys({"Enter"});
  EXPECT_TRUE(
      terminal->WaitFor("se\xC3\xB1"
                        "al.bin"))
      << terminal->Screen();
  EXPECT_TRUE(terminal->WaitFor("a\xC3\xB1o.dat")) << terminal->Screen();
}

}  // namespace
