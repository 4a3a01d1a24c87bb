// The source is only read: its mode, attributes and change time stay as
// they were on every road. Only where the job writes into the source
// itself is it made writable, for the job alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "e2e/job_run.h"

namespace {

// What a file's owner and others can tell of it without reading it.
struct FileState {
  mode_t mode = 0;
  struct timespec changed {};
  std::string dosAttribute;

  bool operator==(const FileState& other) const {
    return mode == other.mode && changed.tv_sec == other.changed.tv_sec &&
           changed.tv_nsec == other.changed.tv_nsec && dosAttribute == other.dosAttribute;
  }
};

std::ostream& operator<<(std::ostream& out, const FileState& s) {
  char mode[8];
  std::snprintf(mode, sizeof mode, "0%o", static_cast<unsigned>(s.mode));
  return out << "mode " << mode << ", changed " << s.changed.tv_sec << "." << s.changed.tv_nsec
             << ", user.DOSATTRIB \"" << s.dosAttribute << "\"";
}

FileState StateOf(const std::string& path) {
  FileState state;
  struct stat info {};
  stat(path.c_str(), &info);
  state.mode = info.st_mode & 07777;
  state.changed = info.st_ctim;
  char value[64];
  ssize_t n = getxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value);
  state.dosAttribute = n < 0 ? "(none)" : std::string(value, static_cast<size_t>(n));
  return state;
}

// A hidden source with the given mode, its attribute set first: a user
// may set it only while he may write the file.
void MakeSource(const std::string& path, const std::string& data, mode_t mode) {
  WriteFile(path, data);
  if (setxattr(path.c_str(), "user.DOSATTRIB", "0x2", 3, 0) != 0) {
    GTEST_SKIP() << "the temporary file system keeps no user extended attributes";
  }
  ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

struct RoadCase : NamedCase {
  std::vector<std::string> arguments;
  std::string input;
  bool destinationExists;
  int exitCode;
};

class SourceUntouched : public ::testing::TestWithParam<RoadCase> {};

TEST_P(SourceUntouched, KeepsItsModeAndAttributes) {
  const RoadCase& c = GetParam();
  for (mode_t mode : {mode_t{0444}, mode_t{0555}, mode_t{0640}}) {
    TempDir dir;
    const std::string source = PatternBytes(1000);
    MakeSource(dir / "a.dat", source, mode);
    if (IsSkipped()) return;
    if (c.destinationExists) WriteFile(dir / "b.dat", "old");
    const FileState before = StateOf(dir / "a.dat");
    RunResult run = Zuplan(dir, c.arguments, c.input);
    EXPECT_EQ(run.exitCode, c.exitCode) << Shown(run);
    EXPECT_EQ(StateOf(dir / "a.dat"), before) << "mode 0" << std::oct << mode;
    EXPECT_EQ(ReadFile(dir / "a.dat"), source);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, SourceUntouched,
    ::testing::Values(
        RoadCase{{"Completed"}, {"a.dat", "b.dat", "0", "100"}, "", false, 0},
        RoadCase{{"Error3"}, {"a.dat", "b.dat", "0", "5000"}, "", false, 3},
        RoadCase{{"Error4"}, {"a.dat", "nowhere/b.dat", "0", "100"}, "", false, 4},
        RoadCase{{"EscAtTheQuestion"}, {"a.dat", "b.dat", "0", "100"}, "\x1b", true, 1},
        // No byte of a script's input is a key: the copy goes on.
        RoadCase{{"ByteDuringTheCopy"}, {"a.dat", "b.dat", "0", "0", "/P"}, "x", true, 0},
        RoadCase{{"NoAtTheSameFileQuestion"}, {"a.dat", "a.dat", "0", "0"}, "N", false, 1}),
    CaseName());

// A folder named as the source by mistake: error 2, its mode as it was.
TEST(SourceUntouched, AFolderAsSourceKeepsItsMode) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "folder").c_str(), 0555), 0);
  const FileState before = StateOf(dir / "folder");
  ExpectError(Zuplan(dir, {"folder", "b.dat", "0", "0"}), 2);
  EXPECT_EQ(StateOf(dir / "folder"), before);
  EXPECT_FALSE(FileExists(dir / "b.dat"));
}

// SIGTERM while the piece is being written into a pipe nobody empties.
TEST(SourceUntouched, SigtermDuringTheCopyLeavesTheSourceAsItWas) {
  TempDir dir;
  MakeSource(dir / "a.dat", PatternBytes(1 << 20), 0444);
  if (IsSkipped()) return;
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  int reader = open((dir / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const FileState before = StateOf(dir / "a.dat");
  BackgroundProgram program =
      StartProgram(ZUPLAN_BINARY, {"a.dat", "pipe", "0", "0", "/P"}, dir.path(), "");
  ASSERT_TRUE(WaitUntilWaiting(program, ZUPLAN_BINARY));
  kill(program.pid, SIGTERM);
  RunResult run = WaitForProgram(program);
  close(reader);
  EXPECT_EQ(run.signal, SIGTERM) << Shown(run);
  EXPECT_EQ(StateOf(dir / "a.dat"), before);
}

// One file in place (switch S): writable while the job runs, and its mode
// and attributes back however the job ends.
struct InPlaceRoadCase : NamedCase {
  std::vector<std::string> switches;
  std::string input;
  int exitCode;
};

class InPlaceRoad : public ::testing::TestWithParam<InPlaceRoadCase> {};

TEST_P(InPlaceRoad, GivesTheFileItsModeAndAttributesBack) {
  const InPlaceRoadCase& c = GetParam();
  TempDir dir;
  MakeSource(dir / "a.dat", PatternBytes(1000), 0444);
  if (IsSkipped()) return;
  const FileState before = StateOf(dir / "a.dat");
  std::vector<std::string> arguments = {"a.dat", "a.dat", "10", "0", "/S"};
  arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
  RunResult run = Zuplan(dir, arguments, c.input);
  EXPECT_EQ(run.exitCode, c.exitCode) << Shown(run);
  const FileState after = StateOf(dir / "a.dat");
  EXPECT_EQ(after.mode, before.mode);
  EXPECT_EQ(after.dosAttribute, before.dosAttribute);
}

INSTANTIATE_TEST_SUITE_P(Roads, InPlaceRoad,
                         ::testing::Values(InPlaceRoadCase{{"Overwritten"}, {"/P"}, "", 0},
                                           InPlaceRoadCase{{"AppendedTo"}, {"/A"}, "", 0},
                                           InPlaceRoadCase{{"EscAtTheQuestion"}, {}, "\x1b", 1},
                                           InPlaceRoadCase{{"InputEndsAtTheQuestion"}, {}, "", 255},
                                           InPlaceRoadCase{{"ByteDuringTheCopy"}, {"/P"}, "x", 0}),
                         CaseName());

// A second name of the source as the destination: its path again, a
// symbolic link to it, a hard link. The destination is found as the name
// leads, links followed, and is the source itself: written in place, its
// mode and attributes back.
class SecondNameInPlace : public ::testing::TestWithParam<std::string> {};

TEST_P(SecondNameInPlace, WritesTheSourceAndGivesItsModeBack) {
  TempDir dir;
  const std::string bytes = PatternBytes(1000);
  MakeSource(dir / "a.dat", bytes, 0444);
  if (IsSkipped()) return;
  ASSERT_EQ(symlink("a.dat", (dir / "alias").c_str()), 0);
  ASSERT_EQ(link((dir / "a.dat").c_str(), (dir / "hard").c_str()), 0);
  const FileState before = StateOf(dir / "a.dat");
  RunResult run = Zuplan(dir, {"a.dat", GetParam(), "10", "0", "/P"}, "");
  EXPECT_EQ(run.exitCode, 0) << Shown(run);
  EXPECT_EQ(ReadFile(dir / "a.dat"), bytes.substr(10));
  const FileState after = StateOf(dir / "a.dat");
  EXPECT_EQ(after.mode, before.mode);
  EXPECT_EQ(after.dosAttribute, before.dosAttribute);
  struct stat alias {};
  ASSERT_EQ(lstat((dir / "alias").c_str(), &alias), 0);
  EXPECT_TRUE(S_ISLNK(alias.st_mode));
}

INSTANTIATE_TEST_SUITE_P(Names, SecondNameInPlace, ::testing::Values("./a.dat", "alias", "hard"),
                         [](const auto& name) {
                           return name.param == "alias"  ? std::string("SymbolicLink")
                                  : name.param == "hard" ? std::string("HardLink")
                                                         : std::string("ItsPathAgain");
                         });

// Signals while the job waits at the destination question, the file
// already made writable.
class InPlaceSignal : public ::testing::TestWithParam<int> {};

TEST_P(InPlaceSignal, GivesTheFileItsModeAndAttributesBack) {
  TempDir dir;
  MakeSource(dir / "a.dat", PatternBytes(1000), 0444);
  if (IsSkipped()) return;
  const FileState before = StateOf(dir / "a.dat");
  // Input that never ends and never comes: a FIFO this test holds open.
  ASSERT_EQ(mkfifo((dir / "keys").c_str(), 0600), 0);
  int keys = open((dir / "keys").c_str(), O_RDWR);
  ASSERT_GE(keys, 0);
  BackgroundProgram program =
      StartProgram(ZUPLAN_BINARY, {"a.dat", "a.dat", "10", "0", "/S"}, dir.path(), dir / "keys");
  ASSERT_TRUE(WaitUntilWaiting(program, ZUPLAN_BINARY));
  EXPECT_EQ(StateOf(dir / "a.dat").mode, 0644u);  // writable for the job
  kill(program.pid, GetParam());
  RunResult run = WaitForProgram(program);
  close(keys);
  if (GetParam() == SIGINT) {
    EXPECT_EQ(run.exitCode, 255) << Shown(run);
  } else {
    EXPECT_EQ(run.signal, GetParam()) << Shown(run);
  }
  const FileState after = StateOf(dir / "a.dat");
  EXPECT_EQ(after.mode, before.mode);
  EXPECT_EQ(after.dosAttribute, before.dosAttribute);
  EXPECT_EQ(ReadFile(dir / "a.dat"), PatternBytes(1000));
}

// Without a terminal too; none of these dumps a core.
INSTANTIATE_TEST_SUITE_P(Signals, InPlaceSignal,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGALRM, SIGUSR2, SIGVTALRM,
                                           SIGPROF, SIGRTMIN + 2),
                         [](const auto& test) {
                           if (test.param == SIGINT) return std::string("CtrlC");
                           if (test.param == SIGTERM) return std::string("Sigterm");
                           if (test.param == SIGHUP) return std::string("Sighup");
                           return "Signal" + std::to_string(test.param);
                         });

// A write that fails (the file-size limit) ends with the run-time error
// report, and the file has its mode back all the same.
TEST(InPlaceRoad, AFailedWriteGivesTheFileItsModeBack) {
  const char* prlimit = "/usr/bin/prlimit";
  if (access(prlimit, X_OK) != 0) GTEST_SKIP() << "no prlimit to limit the file size";
  TempDir dir;
  MakeSource(dir / "a.dat", PatternBytes(70000), 0444);
  if (IsSkipped()) return;
  const FileState before = StateOf(dir / "a.dat");
  RunResult run =
      RunProgram(prlimit, {"--fsize=100000", ZUPLAN_BINARY, "a.dat", "a.dat", "0", "0", "/S", "/A"},
                 dir.path());
  EXPECT_EQ(run.exitCode, 101) << Shown(run);
  EXPECT_EQ(run.err, "zuplan: a.dat: File too large (run-time error 101)\n");
  const FileState after = StateOf(dir / "a.dat");
  EXPECT_EQ(after.mode, before.mode);
  EXPECT_EQ(after.dosAttribute, before.dosAttribute);
}

// File watchers see the source closed after writing only where the job
// writes into it: every other road opens it for reading alone.
struct WatchedCase : NamedCase {
  std::vector<std::string> arguments;
  std::string input;
  bool openedForWriting;
};

class WatchedSource : public ::testing::TestWithParam<WatchedCase> {};

TEST_P(WatchedSource, IsClosedAfterWritingOnlyWhereItIsWritten) {
  const WatchedCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "a.dat", PatternBytes(1000));
  int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watcher, 0);
  ASSERT_GE(inotify_add_watch(watcher, (dir / "a.dat").c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE),
            0);
  RunResult run = Zuplan(dir, c.arguments, c.input);
  EXPECT_EQ(run.exitCode, 0) << Shown(run);
  uint32_t seen = 0;
  alignas(struct inotify_event) char events[4096];
  ssize_t n;
  while ((n = read(watcher, events, sizeof events)) > 0) {
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(events + at);
      seen |= event->mask;
      at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
    }
  }
  close(watcher);
  EXPECT_EQ((seen & IN_CLOSE_WRITE) != 0, c.openedForWriting);
  EXPECT_NE(seen & IN_CLOSE_NOWRITE, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, WatchedSource,
    ::testing::Values(WatchedCase{{"AnotherFile"}, {"a.dat", "b.dat", "0", "10"}, "", false},
                      WatchedCase{{"Replacing"}, {"a.dat", "a.dat", "0", "10"}, "S", false},
                      WatchedCase{
                          {"InPlace"}, {"a.dat", "a.dat", "0", "10", "/S", "/P"}, "", true}),
    CaseName());

}  // namespace
