// A destination that the system lets grow only (chattr +a): an appending
// job writes it and completes, telling what the system refused it; an
// overwriting one leaves it as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "e2e/job_run.h"
#include "support/append_only_file.h"

namespace {

struct AppendOnlyCase : NamedCase {
  std::vector<std::string> switches;
  std::string answer;
  int code;
};

class AppendOnly : public ::testing::TestWithParam<AppendOnlyCase> {};

TEST_P(AppendOnly, IsAppendedToOrLeftAsItWas) {
  const AppendOnlyCase& c = GetParam();
  TempDir dir;
  const std::string source = PatternBytes(100000);
  WriteFile(dir / "a", source);
  WriteFile(dir / "ao", "old");
  struct timespec old[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "ao").c_str(), old, 0), 0);
  AppendOnlyFile flag(dir / "ao");
  if (!flag.Set()) GTEST_SKIP() << "cannot make a file append-only here (needs root and ext4)";
  std::vector<std::string> arguments = {"a", "ao", "0", "1000"};
  arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
  RunResult run = Zuplan(dir, arguments, c.answer);
  struct stat info {};
  ASSERT_EQ(stat((dir / "ao").c_str(), &info), 0);
  if (c.code == 0) {
    EXPECT_EQ(run.exitCode, 0) << Shown(run);
    EXPECT_EQ(ScreenRow(run.out, 5), CompletionRow(1000)) << Shown(run);
    EXPECT_EQ(ReadFile(dir / "ao"), "old" + source.substr(0, 1000));
    // Its old time the system does not let the job give back.
    EXPECT_EQ(run.err,
              "zuplan: ao: appended, but its time stamp could not be set back: Operation not "
              "permitted\n");
  } else {
    ExpectError(run, 4);
    EXPECT_EQ(run.err, "zuplan: ao: Operation not permitted\n");
    EXPECT_EQ(ReadFile(dir / "ao"), "old");
    EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);
  }
}

INSTANTIATE_TEST_SUITE_P(Jobs, AppendOnly,
                         ::testing::Values(AppendOnlyCase{{"SwitchA"}, {"/A"}, "", 0},
                                           AppendOnlyCase{{"AnsweredA"}, {}, "A\n", 0},
                                           AppendOnlyCase{{"AnsweredS"}, {}, "S\n", 4},
                                           AppendOnlyCase{{"SwitchP"}, {"/P"}, "", 4}),
                         CaseName());

}  // namespace
