// --help (or -h) and --version: plain text on standard output, exit code 0,
// before any console or language file is set up.
#include <gtest/gtest.h>

#include "e2e/job_run.h"
#include "platform/cp437.h"
#include "support/language_fixture.h"

namespace {

RunResult RunInLocale(const TempDir& dir, const std::string& locale,
                      const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {"LC_ALL=" + locale, CopyProgram(ZUPLAN_BINARY, dir.path())};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunProgram("/usr/bin/env", command, dir.path());
}

// Lines 2 to 18 of the default file, as UTF-8 text lines.
std::string DefaultHelpInUtf8() {
  auto lines = DefaultLanguageFixtureLines();
  std::string text;
  for (size_t i = 1; i <= 17; ++i) text += cp437::ToUtf8(lines[i]) + "\n";
  return text;
}

TEST(InformationSwitches, HelpIsTheHelpSectionInUtf8AndWritesNothing) {
  for (const char* parameter : {"--help", "-h"}) {
    SCOPED_TRACE(parameter);
    TempDir dir;
    RunResult run = RunInLocale(dir, "C.UTF-8", {parameter});
    EXPECT_EQ(run.exitCode, 0) << Shown(run);
    EXPECT_EQ(run.out, DefaultHelpInUtf8());
    EXPECT_EQ(run.err, "");
    // No language file is written for it: only the program is there.
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"zuplan"});
  }
}

// A language file whose switch letter is h keeps -h that switch: here the
// append switch, so the dialogue's job appends without a question.
TEST(InformationSwitches, ShortHelpStaysTheSwitchOfALanguageFileWithTheLetterH) {
  TempDir dir;
  std::string file = kEnglishLanguageFile;
  const size_t appendLetter = file.rfind("E\r\nW\r\n");
  ASSERT_NE(appendLetter, std::string::npos);
  file[appendLetter] = 'h';
  WriteFile(dir / "zuplan.LNG", file);
  WriteFile(dir / "a.dat", "0123456789");
  WriteFile(dir / "b.dat", "old");
  std::vector<std::string> command = {"LC_ALL=C.UTF-8", CopyProgram(ZUPLAN_BINARY, dir.path()),
                                      "-h"};
  RunResult run = RunProgram("/usr/bin/env", command, dir.path(), "a.dat\nb.dat\n0\n3\n\n");
  EXPECT_EQ(run.exitCode, 0) << Shown(run);
  EXPECT_EQ(ReadFile(dir / "b.dat"), "old012");
  EXPECT_EQ(run.out.find("zuplan SOURCE DEST POS COUNT"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Copied 3 bytes."), std::string::npos) << run.out;
}

TEST(InformationSwitches, HelpInTheCLocaleIsAscii) {
  TempDir dir;
  RunResult run = RunInLocale(dir, "C", {"--help"});
  EXPECT_EQ(run.exitCode, 0) << Shown(run);
  EXPECT_EQ(ScreenRow(run.out, 5), "Donde cada par?metro es lo siguiente:") << run.out;
  for (char c : run.out) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << run.out;
}

TEST(InformationSwitches, HelpComesFromTheLanguageFileFoundAndShowsNoControlByte) {
  TempDir dir;
  WriteFile(dir / "zuplan.LNG", "[1 Help]\r\nzuplan SOURCE DEST\r\n\x1B[31mred\r\n;\r\n");
  RunResult run = RunInLocale(dir, "C.UTF-8", {"--help"});
  EXPECT_EQ(run.exitCode, 0) << Shown(run);
  EXPECT_EQ(run.out, "zuplan SOURCE DEST\n←[31mred\n");
}

const std::string kVersionLines =
    "zuplan " ZUPLAN_PROJECT_VERSION
    "\nCuts a piece out of one file into another, optionally XOR-coded.\n";

// The version is the project's, as the build was configured with it; a
// third line tells where the texts come from.
TEST(InformationSwitches, VersionNamesTheProgramAndWhatItDoes) {
  TempDir dir;
  RunResult run = RunInLocale(dir, "C.UTF-8", {"--version"});
  EXPECT_EQ(run.exitCode, 0) << Shown(run);
  EXPECT_EQ(run.out.substr(0, kVersionLines.size()), kVersionLines) << run.out;
  EXPECT_EQ(run.out.substr(kVersionLines.size()).rfind("Language file: ", 0), 0u) << run.out;
  EXPECT_EQ(run.out.back(), '\n');
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"zuplan"});
}

// The third line names the language file beside the program, or the
// built-in texts where there is none, or none that gives any text.
TEST(InformationSwitches, VersionNamesItsLanguageFile) {
  TempDir dir;
  const std::string& firstLines = kVersionLines;
  const std::string program = CopyProgram(ZUPLAN_BINARY, dir.path());
  auto version = [&] {
    return RunProgram("/usr/bin/env", {"LC_ALL=C.UTF-8", program, "--version"}, dir.path());
  };
  RunResult builtIn = version();
  EXPECT_EQ(builtIn.exitCode, 0) << Shown(builtIn);
  EXPECT_EQ(builtIn.out, firstLines + "Language file: none, the built-in texts\n");
  EXPECT_EQ(builtIn.err, "");
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"zuplan"});

  WriteFile(dir / "zuplan.LNG", kEnglishLanguageFile);
  RunResult found = version();
  EXPECT_EQ(found.out, firstLines + "Language file: " + (dir / "zuplan.LNG") + "\n");
  // One that gives nothing is not the one in use, and is told.
  WriteFile(dir / "zuplan.LNG", "[Interface 2]\n");
  RunResult refused = version();
  EXPECT_EQ(refused.exitCode, 0) << Shown(refused);
  EXPECT_EQ(refused.out, firstLines + "Language file: none, the built-in texts\n");
  EXPECT_EQ(refused.err, "zuplan: " + (dir / "zuplan.LNG") +
                             ": no such section: [Interface 2] (a header's second character is "
                             "its number, 1 to 4)\nzuplan: " +
                             (dir / "zuplan.LNG") +
                             ": no section header such as [1 Help] found; passed over\n");
}

TEST(InformationSwitches, AHelpThatCannotBeWrittenOutIsTheRunTimeErrorOfAWrite) {
  if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  TempDir dir;
  std::string program = CopyProgram(ZUPLAN_BINARY, dir.path());
  for (const char* parameter : {"--help", "--version"}) {
    RunResult run = RunProgram(
        "/bin/sh", {"-c", "exec \"$0\" \"$1\" > /dev/full", program, parameter}, dir.path());
    EXPECT_EQ(run.exitCode, 101) << parameter << Shown(run);
    EXPECT_EQ(run.err, "zuplan: standard output: No space left on device (run-time error 101)\n");
  }
}

TEST(InformationSwitches, OnlyAsTheOnlyParameter) {
  for (const std::string parameter : {"--help", "-h"}) {
    SCOPED_TRACE(parameter);
    TempDir dir;
    WriteFile(dir / "a.dat", "0123456789");
    // Taken as a file name like any other: the job looks for it.
    RunResult run = RunInLocale(dir, "C.UTF-8", {parameter, "b.dat", "0", "0"});
    ExpectError(run, 2);
    EXPECT_EQ(run.err, "zuplan: " + parameter + ": No such file or directory\n");
  }
}

}  // namespace
