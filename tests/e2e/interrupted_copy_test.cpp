// Ctrl-C while a large copy runs ends it with 255, and standard error is
// told what the destination holds: the count is checked against the file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/job_run.h"

namespace {

// Ctrl-C while the copy runs: once the destination has grown, the program
// is stopped, sent SIGINT and let go on. The count on standard error is what
// the destination holds, whatever the copy did after the signal came.
constexpr size_t kMiB = size_t{1} << 20;
constexpr size_t kSourceSize = 64 * kMiB;
constexpr size_t kStart = 7;
constexpr size_t kPiece = kSourceSize - kStart;

struct BreakRoad : NamedCase {
  std::vector<std::string> switches;
  size_t oldSize;             // the destination's old bytes, 0: none there
  std::string before, after;  // the line around its count
};

class CtrlCWhileCopying : public ::testing::TestWithParam<BreakRoad> {
 protected:
  void SetUp() override {
    // A pattern of a MiB less a byte: no stretch of the piece matches
    // another one a whole number of MiB away.
    pattern = PatternBytes(kMiB - 1, 3);
    std::ofstream out(dir / "big.dat", std::ios::binary);
    for (size_t at = 0; at < kSourceSize; at += pattern.size()) {
      out.write(pattern.data(),
                static_cast<std::streamsize>(std::min(pattern.size(), kSourceSize - at)));
    }
  }
  // The piece's first `count` bytes.
  std::string PieceStart(size_t count) const {
    std::string bytes;
    for (size_t at = kStart; bytes.size() < count;) {
      const size_t from = at % pattern.size();
      const size_t take = std::min(pattern.size() - from, count - bytes.size());
      bytes += pattern.substr(from, take);
      at += take;
    }
    return bytes;
  }
  // Starts the copy and stops it once the destination has grown, before the
  // piece is all there; false when the copy was done first.
  bool StopMidCopy(const BreakRoad& c, BackgroundProgram* program) {
    const std::string part = dir / "big.part";
    std::remove(part.c_str());
    if (c.oldSize > 0) WriteFile(part, std::string(c.oldSize, 'o'));
    std::vector<std::string> arguments{"big.dat", "big.part", std::to_string(kStart), "0"};
    arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
    // No key can come (standard input /dev/null): the copy goes in large
    // steps, a Ctrl-C looked at before each.
    *program = StartProgram(ZUPLAN_BINARY, arguments, dir.path(), "");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (SizeOf(part) <= static_cast<int64_t>(c.oldSize) && !program->Ended() &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    kill(program->pid, SIGSTOP);
    return !program->Ended() && SizeOf(part) < static_cast<int64_t>(c.oldSize + kPiece);
  }

  TempDir dir;
  std::string pattern;
};

TEST_P(CtrlCWhileCopying, TellsTheBytesTheDestinationHolds) {
  const BreakRoad& c = GetParam();
  BackgroundProgram program;
  // A copy that ran to its end before it could be stopped proves nothing.
  bool stopped = false;
  for (int attempt = 0; attempt < 5; ++attempt) {
    stopped = StopMidCopy(c, &program);
    if (stopped) break;
    kill(program.pid, SIGCONT);
    (void)WaitForProgram(program);
  }
  ASSERT_TRUE(stopped) << "every copy was done before it could be stopped";
  ASSERT_EQ(kill(program.pid, SIGINT), 0);
  ASSERT_EQ(kill(program.pid, SIGCONT), 0);
  RunResult run = WaitForProgram(program);
  EXPECT_EQ(run.exitCode, 255) << Shown(run);
  std::smatch said;
  ASSERT_TRUE(std::regex_match(run.err, said, std::regex(c.before + "([0-9]+)" + c.after + "\n")))
      << run.err;
  const size_t count = std::stoull(said[1]);
  const std::string part = ReadFile(dir / "big.part");
  EXPECT_EQ(part.size(), c.oldSize + count);
  EXPECT_GT(count, 0u);
  EXPECT_LT(count, kPiece);
  EXPECT_TRUE(part.substr(0, c.oldSize) == std::string(c.oldSize, 'o'));
  EXPECT_TRUE(part.substr(c.oldSize) == PieceStart(count));
}

INSTANTIATE_TEST_SUITE_P(
    Roads, CtrlCWhileCopying,
    ::testing::Values(BreakRoad{{"NewDestination"},
                                {},
                                0,
                                "zuplan: interrupted: big\\.part holds the first ",
                                " bytes of the piece"},
                      BreakRoad{{"Appended"},
                                {"/A"},
                                1000,
                                "zuplan: interrupted: the first ",
                                " bytes of the piece were appended to big\\.part"}),
    CaseName());

}  // namespace
