// Every numbered error of the job also tells standard error, in one line,
// which file and why; the screen report stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "e2e/job_run.h"

namespace {

struct DiagnosticCase : NamedCase {
  std::vector<std::string> arguments;
  std::string input;
  int code;
  std::string line;  // "" for none
};

class Diagnostics : public ::testing::TestWithParam<DiagnosticCase> {};

TEST_P(Diagnostics, OneLineOnStandardErrorBesideTheScreenReport) {
  const DiagnosticCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "a.dat", PatternBytes(1000));
  WriteFile(dir / kTemporary, PatternBytes(10));
  mkdir((dir / "folder").c_str(), 0755);
  RunResult run = Zuplan(dir, c.arguments, c.input);
  if (c.code >= 2) ExpectError(run, c.code);
  EXPECT_EQ(run.exitCode, c.code) << Shown(run);
  EXPECT_EQ(run.err, c.line.empty() ? "" : c.line + "\n") << Shown(run);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, Diagnostics,
    ::testing::Values(
        DiagnosticCase{{"MissingSource"},
                       {"nosuch.dat", "b.dat", "0", "0"},
                       "",
                       2,
                       "zuplan: nosuch.dat: No such file or directory"},
        DiagnosticCase{{"FolderAsSource"},
                       {"folder", "b.dat", "0", "0"},
                       "",
                       2,
                       "zuplan: folder: Is a directory"},
        // A name holding a line end still gives one line.
        DiagnosticCase{{"NameWithALineEnd"},
                       {"no\nsuch.dat", "b.dat", "0", "0"},
                       "",
                       2,
                       "zuplan: no?such.dat: No such file or directory"},
        DiagnosticCase{{"PiecePastTheEnd"},
                       {"a.dat", "b.dat", "100", "901"},
                       "",
                       3,
                       "zuplan: a.dat: the file holds 1000 bytes, the piece needs 1001 "
                       "(from byte 100, count 901)"},
        DiagnosticCase{{"PiecePastTheStart"},
                       {"a.dat", "b.dat", "500", "-501"},
                       "",
                       3,
                       "zuplan: a.dat: the file holds 1000 bytes, the piece needs 1001 "
                       "(from byte 500, count -501)"},
        DiagnosticCase{{"DestinationInAMissingFolder"},
                       {"a.dat", "nofolder/b.dat", "0", "0"},
                       "",
                       4,
                       "zuplan: nofolder/b.dat: No such file or directory"},
        DiagnosticCase{{"FolderAsDestination"},
                       {"a.dat", "folder", "0", "0", "/P"},
                       "",
                       4,
                       "zuplan: folder: Is a directory"},
        DiagnosticCase{{"TemporaryFileAsTheSource"},
                       {kTemporary, kTemporary, "0", "0"},
                       "S",
                       7,
                       "zuplan: ZUPLAN.$$$: the source is the temporary file itself"},
        // Error 1 is about the command line, not a file: the screen says it.
        DiagnosticCase{{"WrongNumber"}, {"a.dat", "b.dat", "x", "0"}, "", 1, ""},
        DiagnosticCase{{"Completed"}, {"a.dat", "b.dat", "0", "10"}, "", 0, ""}),
    [](const auto& test) { return test.param.name; });

}  // namespace
