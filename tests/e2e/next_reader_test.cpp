// What a script gives after the answers the program asked for is the next
// reader's: from a file, its position stands just after the last line read;
// from a pipe, not a byte more was read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "e2e/job_run.h"

namespace {

struct NextReaderCase : NamedCase {
  std::vector<std::string> arguments;
  std::string answers;  // the lines the program reads
  std::string piece;    // what out.bin holds after the job
};

class NextReader : public ::testing::TestWithParam<NextReaderCase> {
 protected:
  void SetUp() override {
    WriteFile(dir_ / "a.bin", "0123456789");
    WriteFile(dir_ / "out.bin", "old");
  }
  void ExpectJobDone(const RunResult& run) {
    const NextReaderCase& c = GetParam();
    ExpectCompleted(run,
                    static_cast<int64_t>(c.piece.size()) - (c.piece.starts_with("old") ? 3 : 0));
    EXPECT_EQ(ReadFile(dir_ / "out.bin"), c.piece);
  }
  TempDir dir_;
};

const std::string kRest = "rest of the input\r\n\x1b\nS\n";

TEST_P(NextReader, FindsAFileWhereTheAnswersEnd) {
  const NextReaderCase& c = GetParam();
  WriteFile(dir_ / "input.txt", c.answers + kRest);
  const int input = ::open((dir_ / "input.txt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(input, 0);
  ExpectJobDone(RunProgramOn(ZUPLAN_BINARY, c.arguments, dir_.path(), input));
  EXPECT_EQ(::lseek(input, 0, SEEK_CUR), static_cast<off_t>(c.answers.size()));
  ::close(input);
}

TEST_P(NextReader, FindsAPipeWhereTheAnswersEnd) {
  const NextReaderCase& c = GetParam();
  int pipe[2];
  ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
  const std::string input = c.answers + kRest;
  ASSERT_EQ(::write(pipe[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(pipe[1]);
  ExpectJobDone(RunProgramOn(ZUPLAN_BINARY, c.arguments, dir_.path(), pipe[0]));
  char left[256];
  const ssize_t n = ::read(pipe[0], left, sizeof left);
  EXPECT_EQ(std::string(left, static_cast<size_t>(std::max<ssize_t>(n, 0))), kRest);
  ::close(pipe[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Script, NextReader,
    ::testing::Values(
        NextReaderCase{{"Dialogue"}, {"/P"}, "a.bin\nout.bin\n2\n3\n\n", "234"},
        NextReaderCase{
            {"DialogueInCrLfLines"}, {"/P"}, "a.bin\r\nout.bin\r\n2\r\n3\r\n\r\n", "234"},
        NextReaderCase{{"Question"}, {"a.bin", "out.bin", "4", "2"}, "A\r\n", "old45"},
        NextReaderCase{{"NoQuestionNoLine"}, {"a.bin", "out.bin", "0", "1", "/P"}, "", "0"}),
    CaseName());

}  // namespace
