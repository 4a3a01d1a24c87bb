// SIGUSR1 asks a running copy how far it has come, as dd's users ask: one
// line on standard error for each request, before the copy's next step. It
// never ends the program, and outside the copy it is not answered at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/job_run.h"

namespace {

constexpr int kRequests = 10;
const std::regex kProgressLine(
    "[0-9.]+ (B|KiB|MiB) of 32\\.0 MiB   [0-9]+ %   [0-9.]+ (B|KiB|MiB|GiB)/s   "
    "(-:--|[0-9:]+) left");

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

// A piece of 32 MiB for a FIFO, and a FIFO for the keys, held open by the
// test: a key may still come, and none does.
class PieceForAFifo : public ::testing::Test {
 protected:
  void SetUp() override {
    source = PatternBytes(32 << 20, 5);
    WriteFile(dir / "big.dat", source);
    ASSERT_EQ(mkfifo((dir / "out").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((dir / "keys").c_str(), 0600), 0);
    keys = open((dir / "keys").c_str(), O_RDWR);
    ASSERT_GE(keys, 0);
  }
  void TearDown() override {
    if (keys >= 0) close(keys);
  }
  // Reads the piece from the FIFO until `errors` holds `lines` lines, or
  // to its end when `lines` is 0; false after 20 s without them.
  bool ReadUntil(int out, int errors, size_t lines) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    char bytes[65536];
    while (std::chrono::steady_clock::now() < deadline) {
      if (lines > 0 && Lines(told).size() >= lines) return true;
      struct pollfd watched[2] = {{out, POLLIN, 0}, {errors, POLLIN, 0}};
      if (poll(watched, 2, 1000) <= 0) continue;
      if (watched[1].revents & POLLIN) {
        const ssize_t n = read(errors, bytes, sizeof bytes);
        if (n > 0) told.append(bytes, static_cast<size_t>(n));
      }
      if (watched[0].revents & (POLLIN | POLLHUP)) {
        const ssize_t n = read(out, bytes, sizeof bytes);
        if (n == 0 && lines == 0) return true;
        if (n > 0) received.append(bytes, static_cast<size_t>(n));
      }
    }
    return false;
  }

  TempDir dir;
  std::string source;
  int keys = -1;
  std::string received;
  std::string told;  // standard error as read while the copy ran
};

// Standard input where a key may still come (the blocks' road, a key check
// before each), or none can (/dev/null: the large steps' road).
struct RoadCase : NamedCase {
  bool keysMayCome;
};

class ProgressRequest : public PieceForAFifo, public ::testing::WithParamInterface<RoadCase> {};

TEST_P(ProgressRequest, IsAnsweredByOneLineEachTimeWhileTheCopyGoesOn) {
  int out = open((dir / "out").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(out, 0);
  BackgroundProgram program =
      StartProgram(ZUPLAN_BINARY, {"big.dat", "out", "1000", "0", "$5A", "/P"}, dir.path(),
                   GetParam().keysMayCome ? dir / "keys" : "");
  ASSERT_TRUE(WaitUntilWaiting(program, ZUPLAN_BINARY)) << "the pipe full";
  for (size_t request = 1; request <= kRequests; ++request) {
    kill(program.pid, SIGUSR1);
    ASSERT_TRUE(ReadUntil(out, program.errors, request)) << request << ": " << told;
  }
  ASSERT_TRUE(ReadUntil(out, program.errors, 0));
  close(out);
  RunResult run = WaitForProgram(program);
  ExpectCompleted(run, static_cast<int64_t>(source.size()) - 1000);
  EXPECT_TRUE(received == Coded(source.substr(1000), 0x5A)) << received.size() << " bytes";
  const std::vector<std::string> lines = Lines(told);
  ASSERT_EQ(lines.size(), static_cast<size_t>(kRequests)) << told;
  for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, kProgressLine)) << line;
}

INSTANTIATE_TEST_SUITE_P(Roads, ProgressRequest,
                         ::testing::Values(RoadCase{{"KeysMayCome"}, true},
                                           RoadCase{{"NoKeyCanCome"}, false}),
                         CaseName());

// Asked while the program waits at the destination question, or for a
// reader of the FIFO: the copy that follows tells nothing.
struct WaitCase : NamedCase {
  std::string destination;
};

class ProgressAskedOutsideTheCopy : public PieceForAFifo,
                                    public ::testing::WithParamInterface<WaitCase> {};

TEST_P(ProgressAskedOutsideTheCopy, IsNeverAnswered) {
  const bool atTheQuestion = GetParam().destination == "dst.dat";
  WriteFile(dir / "dst.dat", "old");
  std::vector<std::string> arguments = {"big.dat", GetParam().destination, "1000", "0"};
  if (!atTheQuestion) arguments.emplace_back("/P");
  BackgroundProgram program = StartProgram(ZUPLAN_BINARY, arguments, dir.path(), dir / "keys");
  ASSERT_TRUE(WaitUntilWaiting(program, ZUPLAN_BINARY));
  for (int request = 0; request < kRequests; ++request) {
    kill(program.pid, SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_FALSE(program.Ended()) << "still waiting";
  std::thread reader;
  if (atTheQuestion) {
    ASSERT_EQ(write(keys, "S\n", 2), 2);
  } else {
    reader = std::thread([&] { received = ReadFile(dir / "out"); });
  }
  RunResult run = WaitForProgram(program);
  if (reader.joinable()) reader.join();
  ExpectCompleted(run, static_cast<int64_t>(source.size()) - 1000);
  EXPECT_TRUE((atTheQuestion ? ReadFile(dir / "dst.dat") : received) == source.substr(1000));
}

INSTANTIATE_TEST_SUITE_P(Waits, ProgressAskedOutsideTheCopy,
                         ::testing::Values(WaitCase{{"AtTheDestinationQuestion"}, "dst.dat"},
                                           WaitCase{{"ForTheFifosReader"}, "out"}),
                         CaseName());

}  // namespace
