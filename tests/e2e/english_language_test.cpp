// The English language file shipped with the program, put in place beside
// it: its help, its questions and its error reports.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/job_run.h"

namespace {

// Runs the built program with the shipped English language file and checks the screen, exit code
// and files left behind. Each test gets a fresh directory holding the program, the language file
// and a small source, and Run starts the program there, so tests can name files without a path.
// Within one test the runs share that directory, so later runs see what earlier ones wrote.
class EnglishLanguage : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = CopyProgram(ZUPLAN_BINARY, dir_.path());
    // Beside the program, this name is read before a user's own language file, so personal
    // settings don't change the results.
    std::filesystem::copy_file(ZUPLAN_LANGUAGES "/english.LNG", dir_ / "zuplan.LNG");
    // Each digit equals its offset, so a copy's contents show which positions were taken.
    WriteFile(dir_ / "a.dat", "0123456789");
  }

  // With the default empty input, a run that asks a question ends with exit code 255.
  RunResult Run(const std::vector<std::string>& arguments, const std::string& input = "") {
    return RunProgram(program_, arguments, dir_.path(), input);
  }

  TempDir dir_;
  std::string program_;
};

TEST_F(EnglishLanguage, ShowsItsHelp) {
  RunResult run = Run({"/?"});
  EXPECT_EQ(run.exitCode, 0) << Shown(run);
  EXPECT_EQ(ScreenRow(run.out, 2), Centered("Zuplanero - v " ZUPLAN_PROJECT_VERSION " - POSIX"));
  EXPECT_EQ(ScreenRow(run.out, 5), "To run this program, type:");
  EXPECT_EQ(ScreenRow(run.out, 7),
            "zuplan [SOURCE DEST START COUNT [XOR_BYTE]] [[/|-]O] [[/|-]A|R]");
  EXPECT_EQ(ScreenRow(run.out, 21), "Or simply run it without parameters.");
  EXPECT_EQ(ScreenRow(run.out, 22), "");
}

TEST_F(EnglishLanguage, AsksItsQuestionsAndTakesItsLetters) {
  // S is no answer now: the input ends with the question on the screen.
  ExpectBrokenAt(Run({"a.dat", "a.dat", "2", "0"}, "S"),
                 "The source is the same file as the destination. Overwrite (Y/N)? ");
  RunResult no = Run({"a.dat", "a.dat", "2", "0"}, "N");
  EXPECT_EQ(no.exitCode, 1) << Shown(no);
  EXPECT_EQ(ScreenRow(no.out, 5), Centered("Aborted by the user."));
  EXPECT_EQ(ReadFile(dir_ / "a.dat"), "0123456789");

  WriteFile(dir_ / "b.dat", "old");
  RunResult appended = Run({"a.dat", "b.dat", "0", "2"}, "A");
  EXPECT_EQ(appended.exitCode, 0) << Shown(appended);
  EXPECT_EQ(ScreenRow(appended.out, 5), std::string(27, ' ') + "Copied 2 bytes.");
  EXPECT_EQ(ReadFile(dir_ / "b.dat"), "old01");

  // Switch R replaces an existing destination without a question.
  RunResult replaced = Run({"a.dat", "b.dat", "5", "0", "/R"});
  EXPECT_EQ(replaced.exitCode, 0) << Shown(replaced);
  // Count 0 copies from offset 5 to the end, and nothing of "old01" remains.
  EXPECT_EQ(ReadFile(dir_ / "b.dat"), "56789");
}

TEST_F(EnglishLanguage, ReportsItsErrors) {
  RunResult run = Run({"nosuch.dat", "b.dat", "0", "0"});
  EXPECT_EQ(run.exitCode, 2) << Shown(run);
  EXPECT_EQ(ScreenRow(run.out, 5), Centered("!!! An error has occurred !!!"));
  EXPECT_EQ(ScreenRow(run.out, 6), Centered("Error opening the source file"));
  EXPECT_EQ(run.err, "zuplan: nosuch.dat: No such file or directory\n");
}

}  // namespace
