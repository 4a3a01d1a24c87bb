// The language file lies beside zuplan.exe, as the system names its path.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/wine_run.h"
#include "support/language_fixture.h"

namespace {

TEST(WindowsLanguageFile, MissingFileIsWrittenBesideTheProgramByteForByte) {
  TempDir dir;
  std::filesystem::create_directory(dir / "Program Files");
  std::filesystem::copy_file(ZUPLAN_WINDOWS_EXE, dir / "Program Files/ZUPLAN.EXE");
  RunResult run = Wine(dir.path(), {"Program Files/ZUPLAN.EXE", "/?"});
  EXPECT_EQ(run.exitCode, 0) << Shown(run);
  EXPECT_TRUE(ReadFile(dir / "Program Files/ZUPLAN.LNG") == DefaultLanguageFixture());
  EXPECT_EQ(ScreenRow(run.out, 5), "Para ejecutar este programa, simplemente teclea:");
  // Found the next time, and left as it is.
  WriteFile(dir / "Program Files/ZUPLAN.LNG", "[1]\r\nOwn help\r\n;\r\n");
  run = Wine(dir.path(), {"Program Files/ZUPLAN.EXE", "/?"});
  EXPECT_EQ(ScreenRow(run.out, 5), "Own help");
  EXPECT_EQ(ReadFile(dir / "Program Files/ZUPLAN.LNG"), "[1]\r\nOwn help\r\n;\r\n");
}

}  // namespace
