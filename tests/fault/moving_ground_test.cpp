// Faults that strike while a job runs: a source cut short by another
// process, and signals at any moment of a job that replaces its source.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <random>
#include <string>

#include "e2e/job_run.h"
#include "support/private_mounts.h"

namespace {

// A fast place for large files: a tmpfs when root may mount one, else the
// temporary directory itself.
class LargeFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    place_ = dir.path();
    if (CanMount() && MountTmpfs(dir / "fast", 1024u << 20)) {
      mounted_ = true;
      place_ = dir / "fast";
    }
  }
  void TearDown() override {
    if (mounted_) Unmount(dir / "fast");
  }
  std::string At(const std::string& name) const { return place_ + "/" + name; }
  const std::string& place() const { return place_; }

  TempDir dir;

 private:
  std::string place_;
  bool mounted_ = false;
};

TEST_F(LargeFiles, SourceCutShortDuringTheCopyIsAReadErrorAndNoReport) {
  const size_t kSize = 256u << 20;
  const int64_t kCutTo = 1 << 20;
  std::string source = PatternBytes(kSize);
  std::string destination = dir / "part.dat";
  // The cut can come too late on a fast machine; then the job rightly
  // completes and the next attempt cuts sooner.
  for (int attempt = 0; attempt < 5; ++attempt) {
    WriteFile(At("big.dat"), source);
    unlink(destination.c_str());
    BackgroundProgram program =
        StartProgram(ZUPLAN_BINARY, {At("big.dat"), destination, "0", "0"}, dir.path(), "");
    while (SizeOf(destination) <= 0) {
      if (program.Ended()) break;
    }
    ASSERT_EQ(truncate(At("big.dat").c_str(), kCutTo), 0);
    RunResult outcome = WaitForProgram(program);
    std::string written = ReadFile(destination);
    if (outcome.exitCode == 0) {
      // Completed before the cut took effect: then the piece is whole.
      EXPECT_EQ(written.size(), kSize);
      EXPECT_TRUE(written == source);
      continue;
    }
    EXPECT_EQ(outcome.exitCode, 100) << outcome.out << outcome.err;
    EXPECT_EQ(outcome.err, "zuplan: " + At("big.dat") +
                               ": fewer bytes read than the piece needs (run-time error 100)\n");
    EXPECT_EQ(outcome.out.find(kCompletion), std::string::npos) << outcome.out;
    EXPECT_LT(written.size(), kSize);
    EXPECT_TRUE(written == source.substr(0, written.size()));
    return;
  }
  FAIL() << "the source was never cut while the copy ran";
}

// Which signal, and how many runs, each at another moment of the job.
struct SignalCase {
  int signal;
  int runs;
};

void PrintTo(const SignalCase& c, std::ostream* out) {
  *out << "signal " << c.signal << ", " << c.runs << " runs";
}

class SignalDuringReplacement : public LargeFiles,
                                public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SignalDuringReplacement, LeavesTheOriginalOrThePieceNeverNeither) {
  const size_t kSize = 32u << 20;
  const size_t kStart = 1 << 20;
  std::string original = PatternBytes(kSize, 3);
  std::string piece = original.substr(kStart);
  std::string answer = dir / "answer";
  WriteFile(answer, "S");

  // One whole run tells how long the job takes here.
  WriteFile(At("big.dat"), original);
  int64_t begin = NowMicroseconds();
  RunResult whole = WaitForProgram(StartProgram(
      ZUPLAN_BINARY, {"big.dat", "big.dat", std::to_string(kStart), "0"}, place(), answer));
  int64_t duration = NowMicroseconds() - begin;
  ASSERT_EQ(whole.exitCode, 0) << whole.out << whole.err;
  ASSERT_TRUE(ReadFile(At("big.dat")) == piece);

  std::mt19937 random(static_cast<unsigned>(GetParam().signal) * 7919u + 17u);
  std::uniform_int_distribution<int64_t> moment(0, duration + duration / 5);
  int originals = 0, pieces = 0, temporaries = 0;
  for (int run = 0; run < GetParam().runs; ++run) {
    WriteFile(At("big.dat"), original);
    unlink(At(kTemporary).c_str());
    BackgroundProgram program = StartProgram(
        ZUPLAN_BINARY, {"big.dat", "big.dat", std::to_string(kStart), "0"}, place(), answer);
    usleep(static_cast<useconds_t>(moment(random)));
    kill(program.pid, GetParam().signal);
    RunResult outcome = WaitForProgram(program);

    std::string now = ReadFile(At("big.dat"));
    bool hasTemporary = FileExists(At(kTemporary));
    if (now == piece) {
      ++pieces;
      EXPECT_FALSE(hasTemporary) << "run " << run
                                 << ": the piece is in place, yet the temporary file stayed";
      continue;
    }
    ASSERT_TRUE(now == original) << "run " << run
                                 << ": the source is neither the original nor the piece ("
                                 << now.size() << " bytes), exit " << outcome.exitCode;
    ++originals;
    if (hasTemporary) {
      ++temporaries;
      std::string written = ReadFile(At(kTemporary));
      ASSERT_LE(written.size(), piece.size()) << "run " << run;
      ASSERT_TRUE(written == piece.substr(0, written.size()))
          << "run " << run << ": the temporary file is no prefix of the piece";
    }
  }
  // Some signal must have struck while the piece was being written.
  EXPECT_GT(temporaries, 0) << "no run was stopped during the copy";
  std::printf("signal %d, %d runs over %lld us: %d original (%d with a temporary file), %d piece\n",
              GetParam().signal, GetParam().runs, static_cast<long long>(duration), originals,
              temporaries, pieces);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringReplacement,
                         ::testing::Values(SignalCase{SIGTERM, 40}, SignalCase{SIGHUP, 40},
                                           SignalCase{SIGKILL, 40}),
                         [](const auto& test) {
                           switch (test.param.signal) {
                             case SIGTERM: return std::string("Sigterm");
                             case SIGHUP: return std::string("Sighup");
                             default: return std::string("Sigkill");
                           }
                         });

}  // namespace
