#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/files.h"

TEST(Extract, CopiesAPieceWithXorCoding) {
  TempDir dir;
  std::string source = PatternBytes(1000);
  WriteFile(dir / "big.dat", source);
  RunResult run = RunProgram(ZUPLAN_BINARY, {"big.dat", "part.dat", "200", "-100", "$2A"}, dir.path());
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  std::string expected = source.substr(200, 700);
  for (char& c : expected) c = static_cast<char>(c ^ 0x2A);
  EXPECT_EQ(ReadFile(dir / "part.dat"), expected);
  EXPECT_NE(run.out.find("Se han copiado 700 bytes."), std::string::npos) << run.out;
}
