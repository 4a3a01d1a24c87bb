// Seeded random jobs run by both builds on the same files: the same bytes,
// exit codes and report lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>

#include "e2e/wine_run.h"

namespace {

// One job as both builds get it. destinationExists stands apart from destination because an
// existing file may be empty, which is not the same as an absent one.
struct RandomJob {
  std::string source;
  bool destinationExists = false;
  std::string destination;
  std::vector<std::string> arguments;
  std::string input;
  std::string Describe() const {
    std::ostringstream text;
    text << "source of " << source.size() << " bytes, destination "
         << (destinationExists ? "of " + std::to_string(destination.size()) + " bytes" : "absent")
         << ", arguments:";
    for (const auto& a : arguments) text << " " << a;
    text << ", input \"" << input << "\"";
    return text.str();
  }
};

std::string Number(std::mt19937& random, int64_t value) {
  // Either form of the number syntax.
  if (random() % 3 != 0 || value < 0) return std::to_string(value);
  std::ostringstream hex;
  hex << "$" << std::hex << std::uppercase << value;
  return hex.str();
}

// The same seed gives the same job, since each choice comes from this one generator. The order of
// the draws is part of the result: a draw added or moved changes what follows it for the same
// seed.
RandomJob MakeJob(unsigned seed) {
  std::mt19937 random(seed * 7919u + 17u);
  auto below = [&random](int64_t n) {
    return n <= 0 ? 0 : static_cast<int64_t>(random() % static_cast<uint64_t>(n));
  };
  // Two times in three the size comes from this table, which holds the empty file and the sizes
  // just below, at and just above 32768; otherwise it is anything under 150000.
  static constexpr int64_t kSizes[] = {0, 1, 1000, 32767, 32768, 32769, 65536, 70001};
  RandomJob job;
  const int64_t size = random() % 3 == 0 ? below(150000) : kSizes[below(8)];
  job.source = PatternBytes(static_cast<size_t>(size), static_cast<unsigned>(below(250)));
  // Mostly inside the source, now and then one past what it holds.
  const int64_t start = below(size + 2);
  int64_t count;
  // The bound is the bytes left after start, plus 2, so the count goes at most one beyond them.
  // With size 1000 and start 990 it is 0 to 11, or 0 to -11 in case 1. A start of size + 1 leaves
  // a bound of 1, and so a count of 0.
  switch (below(4)) {
    case 0: count = 0; break;
    case 1: count = -below(size - start + 2); break;
    default: count = below(size - start + 2); break;
  }
  const bool replacing = below(5) == 0;
  job.destinationExists = !replacing && below(2) == 0;
  if (job.destinationExists) job.destination = PatternBytes(static_cast<size_t>(below(80000)), 99);
  // A braced list is evaluated from left to right, so the start draws before the count on any
  // compiler.
  job.arguments = {"src.dat", replacing ? "src.dat" : "dst.dat", Number(random, start),
                   Number(random, count)};
  switch (below(4)) {
    case 0: break;  // no code
    case 1: job.arguments.push_back("-1"); break;
    default: job.arguments.push_back(Number(random, below(256))); break;
  }
  static const char* const kSwitches[] = {"", "/P", "/A", "/S", "-P"};
  if (const char* option = kSwitches[below(5)]; *option) job.arguments.push_back(option);
  // Judged by the last argument, whatever it is: a code of -1 or a negative count in last place
  // counts as switched too, and then no answer to the destination question is added.
  const bool switched = job.arguments.back()[0] == '/' || job.arguments.back()[0] == '-';
  const bool replaceSilently = switched && job.arguments.back().back() == 'S';
  const bool noDestinationQuestion = switched && !replaceSilently;
  if (replacing && !replaceSilently) job.input += below(4) == 0 ? "N" : "S";
  // Replacing rules out a separate destination, so the input holds one answer at most. 27 is the
  // Esc key.
  if (job.destinationExists && !noDestinationQuestion) {
    static constexpr char kAnswers[] = {'S', 'a', 27};
    job.input += kAnswers[below(3)];
  }
  return job;
}

void Lay(const TempDir& dir, const RandomJob& job) {
  WriteFile(dir / "src.dat", job.source);
  if (job.destinationExists) WriteFile(dir / "dst.dat", job.destination);
}

std::vector<std::string> FilesIn(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  // A directory is listed in no fixed order, so the names must be sorted before two folders can be
  // compared.
  std::sort(names.begin(), names.end());
  return names;
}

// The title's credit names the system; everything else is the same.
std::string WithoutCredit(std::string screen) {
  for (const std::string credit : {" - Win32", " - POSIX"}) {
    for (size_t at; (at = screen.find(credit)) != std::string::npos;)
      screen.erase(at, credit.size());
  }
  return screen;
}

// A diagnostic line without the system's own words for the error
// ("zuplan: NAME: words (run-time error N)"): the file and the number.
std::string WithoutSystemWords(const std::string& err) {
  size_t first = err.find(": ");
  // A missing first separator is passed on as npos, because npos + 2 would wrap round and search
  // from the start. One test below then covers both.
  size_t second = first == std::string::npos ? first : err.find(": ", first + 2);
  if (second == std::string::npos) return err;
  size_t number = err.rfind(" (run-time error ");
  // "zuplan: a.dat: words (run-time error 2)" becomes "zuplan: a.dat (run-time error 2)". Without
  // a number the line ends after the file name.
  return err.substr(0, second) + (number == std::string::npos ? "" : err.substr(number));
}

class SameAsLinux : public ::testing::TestWithParam<unsigned> {};

TEST_P(SameAsLinux, GivesTheSameBytesExitCodeAndReport) {
  const RandomJob job = MakeJob(GetParam());
  // A folder for each build, since a job may replace its own source and the second run must start
  // from the same files.
  TempDir linuxDir, windowsDir;
  Lay(linuxDir, job);
  Lay(windowsDir, job);
  RunResult onLinux = LinuxZuplan(linuxDir, job.arguments, job.input);
  RunResult onWindows = Zuplan(windowsDir, job.arguments, job.input);
  SCOPED_TRACE(job.Describe());
  EXPECT_EQ(onWindows.exitCode, onLinux.exitCode) << Shown(onWindows) << Shown(onLinux);
  EXPECT_EQ(WithoutCredit(onWindows.out), WithoutCredit(onLinux.out));
  EXPECT_EQ(WithoutSystemWords(onWindows.err), WithoutSystemWords(onLinux.err));
  const auto names = FilesIn(linuxDir);
  // The lists are compared before the contents, so a file that only one build leaves behind fails
  // here.
  EXPECT_EQ(FilesIn(windowsDir), names);
  for (const auto& name : names) {
    EXPECT_TRUE(ReadFile(windowsDir / name) == ReadFile(linuxDir / name)) << name << " differs";
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, SameAsLinux, ::testing::Range(0u, 32u));

// The seeds reach every road: completion, each early end, both questions.
TEST(SameAsLinux, SeedsCoverEveryEnding) {
  std::set<int> codes;
  // Must run over the same seeds as the Range above, or it would vouch for jobs that the
  // comparison does not run. The Linux build alone is enough to show the exit codes.
  for (unsigned seed = 0; seed < 32; ++seed) {
    const RandomJob job = MakeJob(seed);
    TempDir dir;
    Lay(dir, job);
    codes.insert(LinuxZuplan(dir, job.arguments, job.input).exitCode);
  }
  for (int code : {0, 1, 3}) EXPECT_TRUE(codes.count(code)) << "no run ended with " << code;
}

}  // namespace
