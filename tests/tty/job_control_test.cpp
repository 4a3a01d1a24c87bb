// Ctrl-Z and fg while a copy runs, however the program was started: each fg
// continues the copy, gives the terminal the program's key mode again and
// repaints the screen, and the copy completes. A parent that shares the
// program's process group (a script, sh -c, make) stops at once and lets
// the shell take the terminal back while the program is still stopping.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/named_case.h"
#include "support/terminal_modes.h"
#include "support/tmux_terminal.h"

namespace {

constexpr off_t kPieceSize = off_t{64} << 20;

// Reads the program's destination, a FIFO, slowly while the test stops and
// continues the program, so that the copy outlasts the tries; then at full
// speed. Opened for writing too, so that it never waits for the program.
class PacedReader {
 public:
  explicit PacedReader(const std::string& fifo)
      : fd_(::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)), thread_([this] { Run(); }) {}
  ~PacedReader() {
    stop_ = true;
    thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  PacedReader(const PacedReader&) = delete;
  PacedReader& operator=(const PacedReader&) = delete;

  void GoFast() { fast_ = true; }
  off_t BytesRead() const { return read_; }
  bool OnlyZeros() const { return onlyZeros_; }

 private:
  void Run() {
    static char buffer[1 << 16];
    while (!stop_ && fd_ >= 0 && read_ < kPieceSize) {
      struct pollfd watched = {fd_, POLLIN, 0};
      if (::poll(&watched, 1, 50) <= 0) continue;
      ssize_t n = ::read(fd_, buffer, fast_ ? sizeof buffer : 16384);
      if (n <= 0) continue;
      for (ssize_t i = 0; i < n; ++i) onlyZeros_ = onlyZeros_ && buffer[i] == 0;
      read_ += n;
      if (!fast_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  int fd_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> fast_{false};
  std::atomic<off_t> read_{0};
  std::atomic<bool> onlyZeros_{true};
  std::thread thread_;
};

struct StartCase {
  std::string name;
  std::string commandLine;  // typed at the shell; ./launch is the program
  int tries;
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class JobControl : public ::testing::TestWithParam<StartCase> {};

// The process's state letter from /proc: T while stopped.
char ProcessState(pid_t pid) {
  std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  size_t end = stat.rfind(") ");
  return end == std::string::npos ? '?' : stat[end + 2];
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

pid_t ReadProgramId(const std::string& path) {
  std::string id;
  WaitUntil(
      [&] {
        id = ReadFile(path);
        return !id.empty() && id.back() == '\n';
      },
      5000);
  return id.empty() ? -1 : static_cast<pid_t>(std::atoi(id.c_str()));
}

void WriteScript(const std::string& path, const std::string& text) {
  WriteFile(path, text);
  ::chmod(path.c_str(), 0755);
}

// A sparse source of kPieceSize bytes, the FIFO it is copied into, and the
// ways of starting the program on them.
void PrepareJob(const TempDir& dir) {
  int fd = ::open((dir / "src.dat").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, kPieceSize), 0);
  ::close(fd);
  ASSERT_EQ(::mkfifo((dir / "out.fifo").c_str(), 0600), 0);
  // The program under the name ./launch, its process id told first.
  WriteScript(dir / "launch", "#!/bin/sh\necho $$ > zuplan.pid\nexec '" +
                                  std::string(ZUPLAN_BINARY) + "' src.dat out.fifo 0 0 /P\n");
  // The program a child of the script: the exit keeps bash from taking its
  // place.
  WriteScript(dir / "run.sh", "#!/bin/bash\n./launch\nexit $?\n");
  // As the project's own `make run` starts it.
  WriteFile(dir / "run.mk", "run:\n\t@set -f; exec ./launch\n");
}

TEST_P(JobControl, EveryFgResumesTheCopyAndRepaints) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  const StartCase& start = GetParam();
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(PrepareJob(dir));

  PacedReader reader(dir / "out.fifo");
  TmuxTerminal terminal(dir.path());
  const std::string device = terminal.DevicePath();
  terminal.RunCommand(start.commandLine);
  const pid_t program = ReadProgramId(dir / "zuplan.pid");
  ASSERT_GT(program, 0) << terminal.Screen();
  ASSERT_TRUE(terminal.WaitFor("Grabando...")) << terminal.Screen();

  for (int attempt = 1; attempt <= start.tries; ++attempt) {
    SCOPED_TRACE("try " + std::to_string(attempt));
    terminal.Keys({"C-z"});
    ASSERT_TRUE(terminal.WaitFor("Stopped", 5000)) << terminal.Screen();
    ASSERT_TRUE(WaitUntil([&] { return ProcessState(program) == 'T'; }, 5000));
    const off_t before = reader.BytesRead();
    // The shell went on with the rest of the command line at the stop; the
    // program's exit code now comes from fg.
    terminal.Type("fg; echo FG-$?");
    terminal.Keys({"Enter"});
    // Repainted: the shell's lines are gone and the title stands on row 2.
    bool repainted = WaitUntil(
        [&] {
          std::string screen = terminal.Screen();
          return screen.find("Stopped") == std::string::npos &&
                 terminal.Row(2).find("Zuplanero - v " ZUPLAN_PROJECT_VERSION) != std::string::npos;
        },
        5000);
    bool going = WaitUntil(
        [&] { return ProcessState(program) != 'T' && reader.BytesRead() > before; }, 5000);
    if (!repainted || !going) {
      const char state = ProcessState(program);
      ::kill(program, SIGKILL);
      FAIL() << (going ? "not repainted" : "the copy did not go on") << ", state " << state << "\n"
             << terminal.Screen();
    }
    EXPECT_TRUE(WaitUntil([&] { return TerminalInKeyMode(device); }, 5000))
        << "the key mode did not come back";
  }
  reader.GoFast();
  EXPECT_TRUE(terminal.WaitFor("FG-0", 30000)) << terminal.Screen();
  EXPECT_TRUE(terminal.WaitFor("Se han copiado 67108864 bytes.")) << terminal.Screen();
  EXPECT_TRUE(WaitUntil([&] { return reader.BytesRead() == kPieceSize; }, 5000))
      << reader.BytesRead();
  EXPECT_TRUE(reader.OnlyZeros());
  EXPECT_TRUE(terminal.TerminalIsCooked()) << terminal.Screen();
}

// A parent in the program's group loses the race about one try in ten
// before the program learnt to give the terminal back only while it has it:
// enough tries to see that.
INSTANTIATE_TEST_SUITE_P(Starts, JobControl,
                         ::testing::Values(StartCase{"BashScript", "./run.sh", 30},
                                           StartCase{"ShC", "sh -c './launch; exit $?'", 30},
                                           StartCase{"MakeRun", "make -s -f run.mk run", 30},
                                           StartCase{"Direct", "./launch", 6},
                                           StartCase{"Pipe", "./launch | cat", 6}),
                         CaseName());

// Continued in the background (bg), the copy goes on, but the terminal
// keeps the shell's modes and the shell's lines stay; the fg that brings it
// forward, which sends a running program no signal, gives both back.
TEST(JobControlInBackground, BgLeavesTheTerminalToTheShellAndFgTakesItBack) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(PrepareJob(dir));
  PacedReader reader(dir / "out.fifo");
  TmuxTerminal terminal(dir.path());
  // A shell that keeps no terminal modes of its own: the modes seen are the
  // program's or the ones it gave back.
  ASSERT_TRUE(terminal.UsePlainShellAndLog(dir / "terminal.log"));
  const std::string device = terminal.DevicePath();
  terminal.RunCommand("./run.sh");
  const pid_t program = ReadProgramId(dir / "zuplan.pid");
  ASSERT_GT(program, 0) << terminal.Screen();
  ASSERT_TRUE(terminal.WaitFor("Grabando...")) << terminal.Screen();
  ASSERT_TRUE(WaitUntil([&] { return TerminalInKeyMode(device); }, 5000));

  for (int attempt = 1; attempt <= 3; ++attempt) {
    SCOPED_TRACE("try " + std::to_string(attempt));
    terminal.Keys({"C-z"});
    ASSERT_TRUE(terminal.WaitFor("Stopped", 5000)) << terminal.Screen();
    ASSERT_TRUE(WaitUntil([&] { return ProcessState(program) == 'T'; }, 5000));
    EXPECT_FALSE(TerminalInKeyMode(device));

    terminal.Type("bg");
    terminal.Keys({"Enter"});
    off_t before = reader.BytesRead();
    bool going = WaitUntil(
        [&] { return ProcessState(program) != 'T' && reader.BytesRead() > before + 65536; }, 5000);
    if (!going) {
      const char state = ProcessState(program);
      ::kill(program, SIGKILL);
      FAIL() << "the copy did not go on in the background, state " << state << "\n"
             << terminal.Screen();
    }
    EXPECT_TRUE(terminal.Screen().find("Stopped") != std::string::npos)
        << "repainted in the background\n"
        << terminal.Screen();
    EXPECT_FALSE(TerminalInKeyMode(device)) << "the key mode was set in the background";

    terminal.Type("fg; echo FG-$?");
    terminal.Keys({"Enter"});
    bool repainted = WaitUntil(
        [&] {
          return terminal.Screen().find("Stopped") == std::string::npos &&
                 terminal.Row(2).find("Zuplanero - v " ZUPLAN_PROJECT_VERSION) != std::string::npos;
        },
        5000);
    if (!repainted) {
      ::kill(program, SIGKILL);
      FAIL() << "not repainted after fg\n" << terminal.Screen();
    }
    EXPECT_TRUE(WaitUntil([&] { return TerminalInKeyMode(device); }, 5000))
        << "the key mode did not come back";
    before = reader.BytesRead();
    EXPECT_TRUE(WaitUntil([&] { return reader.BytesRead() > before; }, 5000));
  }
  reader.GoFast();
  EXPECT_TRUE(terminal.WaitFor("FG-0", 30000)) << terminal.Screen();
  EXPECT_TRUE(WaitUntil([&] { return reader.BytesRead() == kPieceSize; }, 5000))
      << reader.BytesRead();
  EXPECT_TRUE(terminal.TerminalIsCooked()) << terminal.Screen();
}

}  // namespace
