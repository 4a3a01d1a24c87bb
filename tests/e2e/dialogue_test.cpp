// The dialogue's answers as lines of standard input, as a script gives them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/child_process.h"
#include "support/files.h"

namespace {

TEST(PipedDialogue, RunsTheTypicalJob) {
  TempDir dir;
  std::string source = PatternBytes(5000);
  WriteFile(dir / "big.dat", source);
  RunResult run = RunProgram(ZUPLAN_BINARY, {}, dir.path(), "big.dat\npart.dat\n1000\n-500\n$2A\n");
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(ReadFile(dir / "part.dat"), Coded(source.substr(1000, 3500), 0x2A));
  EXPECT_NE(run.out.find("Se han copiado 3500 bytes."), std::string::npos) << run.out;
}

TEST(PipedDialogue, EndOfInputBeforeTheLastAnswerIsABreak) {
  TempDir dir;
  WriteFile(dir / "big.dat", PatternBytes(5000));
  RunResult run = RunProgram(ZUPLAN_BINARY, {}, dir.path(), "big.dat\npart.dat\n1000\n-500\n");
  EXPECT_EQ(run.exitCode, 255) << run.out << run.err;
  EXPECT_NE(run.out.find("^C"), std::string::npos) << run.out;
  EXPECT_FALSE(FileExists(dir / "part.dat"));
}

TEST(PipedDialogue, NamesBeyondAsciiAreTheSystemsNames) {
  TempDir dir;
  std::string source = PatternBytes(300);
  WriteFile(dir / "a\xC3\xB1o.dat", source);
  RunResult run = RunProgram(ZUPLAN_BINARY, {}, dir.path(),
                             "a\xC3\xB1o.dat\nse\xC3\xB1"
                             "al.bin\n100\n0\n\n");
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(ReadFile(dir / "se\xC3\xB1"
                           "al.bin"),
            source.substr(100));
}

TEST(PipedDialogue, AppendSwitchAloneThenTheDialogueAppendsWithoutAQuestion) {
  TempDir dir;
  std::string source = PatternBytes(1000);
  WriteFile(dir / "big.dat", source);
  WriteFile(dir / "part.dat", "existing");
  // No answer is left for a question about the destination.
  RunResult run = RunProgram(ZUPLAN_BINARY, {"/A"}, dir.path(), "big.dat\npart.dat\n10\n20\n\n");
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(ReadFile(dir / "part.dat"), "existing" + source.substr(10, 20));
  EXPECT_EQ(run.out.find("ya existe"), std::string::npos) << run.out;
}

TEST(PipedDialogue, EmptySourceAborts) {
  TempDir dir;
  RunResult run = RunProgram(ZUPLAN_BINARY, {}, dir.path(), "\n");
  EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
  EXPECT_NE(run.out.find("Abortado por el usuario."), std::string::npos) << run.out;
}

}  // namespace

namespace {

// A piped answer is taken as written: one the field cannot take whole would
// name another file or number, so the program ends with error 1 before any
// file is touched, and says which answer and why.
struct RefusedAnswerCase {
  std::string input;  // after the source's line
  std::string line;   // on standard error
};

TEST(PipedDialogue, AnswerTheFieldCannotTakeIsError1) {
  const std::string fifty(50, 'a');
  const std::string prefix = "zuplan: standard input: the answer to ";
  const RefusedAnswerCase cases[] = {
      {"X\nout.dat\n0\n5\n\n",
       prefix + "ORIGEN '" + fifty + "X' is longer than the field's 50 characters"},
      {"\nout.dat\n0\n5\n$000FF\n",
       prefix + "BYTE_CODIF '$000FF' is longer than the field's 5 characters"},
      {"\nmy out.dat\n0\n5\n\n", prefix + "DESTINO 'my out.dat' holds a blank"},
      {"\nout\xE6\x97\xA5.dat\n0\n5\n\n",
       prefix + "DESTINO 'out\xE6\x97\xA5.dat' holds a character code page 437 lacks"},
      // An overlong "/" (E0 80 AF) is no character: taken, it would name sub/out.dat.
      {"\nsub\xE0\x80\xAFout.dat\n0\n5\n\n",
       prefix + "DESTINO 'sub'$'\\340\\200\\257''out.dat' is not UTF-8"},
      // No byte is a key of the line editor: Left, Backspace, DEL, a sequence.
      {"\nab\x1b[Dc\n0\n5\n\n", prefix + "DESTINO 'ab'$'\\033''[Dc' holds a control character"},
      {"\nabX\x7F"
       "c\n0\n5\n\n",
       prefix + "DESTINO 'abX'$'\\177''c' holds a control character"},
      {"\nout.dat\n12\b\b9\n5\n\n",
       prefix + "POS_ORIGEN '12'$'\\b\\b''9' holds a control character"},
      {"\nout.dat\n0\n5\x1b[D\n\n", prefix + "CUANTO '5'$'\\033''[D' holds a control character"},
      // A sequence alone would have made the destination the source itself.
      {"\n\x1b[1;9A\n0\n5\n\n", prefix + "DESTINO $'\\033''[1;9A' holds a control character"},
  };
  for (const RefusedAnswerCase& c : cases) {
    TempDir dir;
    WriteFile(dir / fifty, PatternBytes(100));
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
    RunResult run = RunProgram(ZUPLAN_BINARY, {"/P"}, dir.path(), fifty + c.input);
    EXPECT_EQ(run.exitCode, 1) << c.input << run.out << run.err;
    EXPECT_EQ(run.err, c.line + "\n") << c.input;
    EXPECT_NE(run.out.find("Parámetros de inicio y longitud en formato incorrecto."),
              std::string::npos)
        << run.out;
    for (const char* name : {"out.dat", "my", "sub/out.dat", "abc", "acb", "ab"}) {
      EXPECT_FALSE(FileExists(dir / name)) << c.input << name;
    }
    EXPECT_EQ(ReadFile(dir / fifty), PatternBytes(100));
  }
}

// What editors and shells leave around a line is no part of the answer: a
// byte-order mark at the very start, blanks and a CR before the line end.
TEST(PipedDialogue, AnswersAsEditorsAndShellsWriteThem) {
  const std::string inputs[] = {
      "\xEF\xBB\xBF"
      "big.dat\npart.dat\n1000\n-500\n$2A\n",
      "big.dat \r\npart.dat \r\n1000 \r\n-500 \r\n$2A \r\n",
      "big.dat\t\npart.dat\n1000\n-500\n$2A\n\n",
  };
  for (const std::string& input : inputs) {
    TempDir dir;
    const std::string source = PatternBytes(5000);
    WriteFile(dir / "big.dat", source);
    RunResult run = RunProgram(ZUPLAN_BINARY, {}, dir.path(), input);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(ReadFile(dir / "part.dat"), Coded(source.substr(1000, 3500), 0x2A));
    EXPECT_EQ(run.err, "");
  }
}

}  // namespace

namespace {

// A piped number that its field refuses ends the program with error 1:
// asked again, the next line would answer it, and every later answer would
// land one field off, running a job nobody asked for.
TEST(PipedDialogue, RefusedNumberIsError1AndTouchesNothing) {
  const std::string answers[] = {
      "big.dat\npart.dat\n2147483648\n100\n0\n\n",  // a start beyond 32 bits
      "big.dat\npart.dat\n0\n1.5\n10\n\n",          // a malformed count
      "big.dat\npart.dat\n0\n10\n256\n7\n",         // an XOR byte above 255
  };
  for (const std::string& input : answers) {
    TempDir dir;
    WriteFile(dir / "big.dat", PatternBytes(1000));
    RunResult run = RunProgram(ZUPLAN_BINARY, {}, dir.path(), input);
    EXPECT_EQ(run.exitCode, 1) << input << run.out << run.err;
    EXPECT_NE(run.out.find("Parámetros de inicio y longitud en formato incorrecto."),
              std::string::npos)
        << run.out;
    EXPECT_FALSE(FileExists(dir / "part.dat")) << input;
    EXPECT_EQ(ReadFile(dir / "big.dat"), PatternBytes(1000));
  }
}

// An Esc at the end of a piped line is Esc: the dialogue is abandoned.
TEST(PipedDialogue, EscLineAborts) {
  for (const std::string input : {"\x1b\n", "big.dat\n\x1b\r\n", "big.dat\npart.dat\n\x1b\n"}) {
    TempDir dir;
    WriteFile(dir / "big.dat", PatternBytes(1000));
    RunResult run = RunProgram(ZUPLAN_BINARY, {}, dir.path(), input);
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("Abortado por el usuario."), std::string::npos) << run.out;
    EXPECT_FALSE(FileExists(dir / "part.dat"));
  }
}

// A blank is no part of a parameter: alone, it asks for no help, and the
// dialogue runs as for any one parameter that is no switch.
TEST(PipedDialogue, BlankParameterIsNoHelp) {
  TempDir dir;
  const std::string source = PatternBytes(1000);
  WriteFile(dir / "big.dat", source);
  RunResult run = RunProgram(ZUPLAN_BINARY, {" "}, dir.path(), "big.dat\npart.dat\n10\n20\n\n");
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(ReadFile(dir / "part.dat"), source.substr(10, 20));
}

}  // namespace
