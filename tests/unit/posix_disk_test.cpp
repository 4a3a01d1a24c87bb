#include "platform/posix/posix_disk.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "fakes/memory_console.h"
#include "fakes/program_ending.h"
#include "platform/break_flag.h"
#include "platform/calls_taking_breaks.h"
#include "platform/put_back_at_end.h"
#include "support/files.h"
#include "support/named_case.h"
#include "support/private_mounts.h"

// fsync as this process calls it: the descriptor it was last given is
// kept, then the system's own call made, so that a test sees the layer ask
// the system to write a file out, which nothing else on the file shows.
namespace {
int lastSynced = -1;
}  // namespace

extern "C" int fsync(int fd) {
  lastSynced = fd;
  static auto* const systemCall = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
  return systemCall(fd);
}

namespace {

class PosixDiskTest : public ::testing::Test {
 protected:
  void SetUp() override { oldMask_ = ::umask(022); }
  void TearDown() override {
    for (FileHandle folder : folders_) disk.Close(folder);
    ::umask(oldMask_);
  }

  std::string File(const std::string& name, const std::string& data = "data", mode_t mode = 0644) {
    std::string path = dir / name;
    WriteFile(path, data);
    ::chmod(path.c_str(), mode);
    return path;
  }
  static struct stat Status(const std::string& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info;
  }
  static std::string Value(const std::string& path, const char* name) {
    char value[256];
    ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? "(none)" : std::string(value, static_cast<size_t>(n));
  }
  // The place of a path, its folder held open until the test ends.
  Place At(const std::string& path) {
    Place place;
    EXPECT_EQ(disk.FindPlace(path, &place), 0) << path;
    folders_.push_back(place.folder);
    return place;
  }
  // The file at a path, opened for reading alone.
  FileHandle Opened(const std::string& path) {
    FileHandle file = -1;
    EXPECT_EQ(disk.Open(path, OpenMode::kReadOnly, Links::kFollow, &file), 0) << path;
    return file;
  }
  // Whether the temporary directory's file system keeps user attributes.
  bool UserXattrs() {
    std::string probe = File("probe");
    return ::setxattr(probe.c_str(), "user.zuplan-probe", "1", 1, 0) == 0;
  }

  TempDir dir;
  PosixDisk disk;
  mode_t oldMask_ = 0;
  std::vector<FileHandle> folders_;
};

struct ModeCase {
  mode_t mode;
  uint16_t attributes;
};

void PrintTo(const ModeCase& c, std::ostream* out) {
  char text[40];
  std::snprintf(text, sizeof text, "mode 0%03o -> attributes 0x%02X", static_cast<unsigned>(c.mode),
                static_cast<unsigned>(c.attributes));
  *out << text;
}

class ModeAttributeTest : public PosixDiskTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeAttributeTest, ReadOnlyMeansNoWriteBitAtAll) {
  std::string path = File("f", "x", GetParam().mode);
  EXPECT_EQ(disk.ReadAttributes(path, Links::kFollow), GetParam().attributes);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ModeAttributeTest,
    ::testing::Values(ModeCase{0644, kArchive}, ModeCase{0200, kArchive}, ModeCase{0464, kArchive},
                      ModeCase{0602, kArchive}, ModeCase{0444, kArchive | kReadOnly},
                      ModeCase{0000, kArchive | kReadOnly}, ModeCase{0555, kArchive | kReadOnly}),
    [](const auto& test) {
      char name[16];
      std::snprintf(name, sizeof name, "Mode%03o", static_cast<unsigned>(test.param.mode));
      return std::string(name);
    });

TEST_F(PosixDiskTest, AttributesOfDirectoriesLinksAndMissingNames) {
  ::mkdir((dir / "d").c_str(), 0755);
  EXPECT_EQ(disk.ReadAttributes(dir / "d", Links::kFollow), kDirectory);
  EXPECT_EQ(disk.ReadAttributes(dir / "missing", Links::kFollow), 0);
  std::string target = File("target", "x", 0444);
  ASSERT_EQ(::symlink(target.c_str(), (dir / "link").c_str()), 0);
  EXPECT_EQ(disk.ReadAttributes(dir / "link", Links::kFollow), kArchive | kReadOnly);
  EXPECT_EQ(disk.ReadAttributes(dir / "link", Links::kDoNotFollow), 0);
}

TEST_F(PosixDiskTest, ReadOnlyRoundTrip) {
  std::string path = File("f", "x", 0664);
  disk.SetAttributes(path, kArchive | kReadOnly, Links::kFollow);
  EXPECT_EQ(Mode(path), 0444u);
  EXPECT_EQ(disk.ReadAttributes(path, Links::kFollow), kArchive | kReadOnly);
  // Without read-only the owner gets the write bit back...
  disk.SetAttributes(path, kArchive, Links::kFollow);
  EXPECT_EQ(Mode(path), 0644u);
  EXPECT_EQ(disk.ReadAttributes(path, Links::kFollow), kArchive);
  // ... and a file that has a write bit keeps its mode.
  ::chmod(path.c_str(), 0460);
  disk.SetAttributes(path, kArchive, Links::kFollow);
  EXPECT_EQ(Mode(path), 0460u);
}

TEST_F(PosixDiskTest, SettingALinkWithoutFollowingLeavesTheTarget) {
  std::string target = File("target", "x", 0644);
  ASSERT_EQ(::symlink(target.c_str(), (dir / "link").c_str()), 0);
  disk.SetAttributes(dir / "link", kReadOnly, Links::kDoNotFollow);
  EXPECT_EQ(Mode(target), 0644u);
}

TEST_F(PosixDiskTest, HiddenAndSystemRoundTrip) {
  if (!UserXattrs()) GTEST_SKIP() << "the temporary file system keeps no user extended attributes";
  std::string path = File("f");
  // The text as Samba and Wine write it; read-only lives in the mode bits.
  struct {
    uint16_t word;
    const char* text;
  } cases[] = {{kArchive | kHidden, "0x22"},
               {kArchive | kSystem, "0x24"},
               {kArchive | kHidden | kSystem, "0x26"},
               {kArchive | kHidden | kSystem | kReadOnly, "0x26"}};
  for (const auto& c : cases) {
    disk.SetAttributes(path, c.word, Links::kFollow);
    EXPECT_EQ(disk.ReadAttributes(path, Links::kFollow), c.word);
    char text[32];
    ssize_t n = ::getxattr(path.c_str(), "user.DOSATTRIB", text, sizeof text);
    ASSERT_GE(n, 0) << c.text;
    EXPECT_EQ(std::string(text, static_cast<size_t>(n)), c.text);
  }
  // Neither bit: the attribute goes.
  disk.SetAttributes(path, kArchive, Links::kFollow);
  EXPECT_EQ(disk.ReadAttributes(path, Links::kFollow), kArchive);
  EXPECT_LT(::getxattr(path.c_str(), "user.DOSATTRIB", nullptr, 0), 0);
  EXPECT_EQ(errno, ENODATA);
}

TEST_F(PosixDiskTest, ReadsTheTextSambaAndWineWrite) {
  if (!UserXattrs()) GTEST_SKIP() << "the temporary file system keeps no user extended attributes";
  std::string path = File("f");
  struct {
    const char* text;
    uint16_t attributes;
  } cases[] = {{"0x2", kArchive | kHidden},
               {"0X6", kArchive | kHidden | kSystem},
               {"0x20", kArchive},
               {"0x27", kArchive | kHidden | kSystem},
               {"2", kArchive},
               {"0x", kArchive},
               {"junk", kArchive}};
  for (const auto& c : cases) {
    ASSERT_EQ(::setxattr(path.c_str(), "user.DOSATTRIB", c.text, std::strlen(c.text), 0), 0);
    EXPECT_EQ(disk.ReadAttributes(path, Links::kFollow), c.attributes) << c.text;
  }
}

// A value in a form the program cannot read (a newer Samba's binary one, or
// text it does not know) is neither removed nor overwritten.
TEST_F(PosixDiskTest, LeavesAnAttributeValueItCannotReadAlone) {
  if (!UserXattrs()) GTEST_SKIP() << "the temporary file system keeps no user extended attributes";
  std::string path = File("f");
  const std::string values[] = {std::string("\0\0\4\0\4\0\0\0\x11\0\0\0 \0\0\0", 16), "junk",
                                std::string(64, 'x')};
  for (const std::string& value : values) {
    ASSERT_EQ(::setxattr(path.c_str(), "user.DOSATTRIB", value.data(), value.size(), 0), 0);
    for (uint16_t word : {uint16_t{kArchive}, uint16_t{kArchive | kHidden}}) {
      disk.SetAttributes(path, word, Links::kFollow);
      char text[128];
      ssize_t n = ::getxattr(path.c_str(), "user.DOSATTRIB", text, sizeof text);
      ASSERT_GE(n, 0) << "the value was removed";
      EXPECT_EQ(std::string(text, static_cast<size_t>(n)), value);
    }
  }
}

// Samba's value: its text, a NUL, then a binary copy of the same bits.
const std::string kSambaValue("0x22\0\4\0\4\0\0\0\x11\0\0\0\x22\0\0\0", 18);

struct DosValueCase : NamedCase {
  std::string before;  // empty: no attribute
  uint16_t read;       // the word read from the file
  uint16_t written;    // the word then written to it
  std::string after;   // empty: no attribute
};

class DosValueTest : public PosixDiskTest, public ::testing::WithParamInterface<DosValueCase> {};

// What is written back unchanged stays byte for byte; what changes keeps
// the bits the program does not model, in the text form.
TEST_P(DosValueTest, KeepsWhatItDoesNotChange) {
  if (!UserXattrs()) GTEST_SKIP() << "the temporary file system keeps no user extended attributes";
  const DosValueCase& c = GetParam();
  std::string path = File("f");
  if (!c.before.empty()) {
    ASSERT_EQ(::setxattr(path.c_str(), "user.DOSATTRIB", c.before.data(), c.before.size(), 0), 0);
  }
  EXPECT_EQ(disk.ReadAttributes(path, Links::kFollow), c.read);
  disk.SetAttributes(path, c.written, Links::kFollow);
  char value[128];
  ssize_t n = ::getxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value);
  if (c.after.empty()) {
    EXPECT_LT(n, 0) << std::string(value, n > 0 ? static_cast<size_t>(n) : 0);
  } else {
    ASSERT_GE(n, 0);
    EXPECT_EQ(std::string(value, static_cast<size_t>(n)), c.after);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, DosValueTest,
    ::testing::Values(
        DosValueCase{"TextBackUnchanged", "0x6", kArchive | kHidden | kSystem,
                     kArchive | kHidden | kSystem, "0x6"},
        DosValueCase{"TextWithArchiveBackUnchanged", "0x26", kArchive | kHidden | kSystem,
                     kArchive | kHidden | kSystem, "0x26"},
        DosValueCase{"SambaValueBackUnchanged", kSambaValue, kArchive | kHidden, kArchive | kHidden,
                     kSambaValue},
        DosValueCase{"SambaValueWithoutHiddenBackUnchanged", std::string("0x20\0\4\0", 6), kArchive,
                     kArchive, std::string("0x20\0\4\0", 6)},
        DosValueCase{"SambaValueChangedBecomesText", kSambaValue, kArchive | kHidden,
                     kArchive | kSystem, "0x24"},
        DosValueCase{"OtherBitsKept", "0x2080", kArchive, kArchive | kHidden, "0x20a2"},
        DosValueCase{"OtherBitsKeepTheValue", "0x2082", kArchive | kHidden, kArchive, "0x20a0"},
        DosValueCase{"ArchiveAloneRemovesIt", "0x22", kArchive | kHidden, kArchive, ""},
        DosValueCase{"NothingLeftRemovesIt", "0x2", kArchive | kHidden, kArchive, ""},
        // More digits than 32 bits hold: not a value the program can read.
        DosValueCase{"ElevenCharactersLeftAlone", "0x100000002", kArchive, kArchive | kSystem,
                     "0x100000002"},
        DosValueCase{"TwelveCharactersLeftAlone", "0x1000000002", kArchive, kArchive | kSystem,
                     "0x1000000002"},
        DosValueCase{"NewValue", "", kArchive, kArchive | kSystem, "0x24"},
        DosValueCase{"NoneStaysNone", "", kArchive, kArchive | kReadOnly, ""}),
    CaseName());

// Made archive-only for a while and then given its bits back, as an
// appended-to destination is, a Samba value comes back whole; a value
// someone else wrote meanwhile is not overwritten with the old one.
TEST_F(PosixDiskTest, AValueSetBackComesBackByteForByte) {
  if (!UserXattrs()) GTEST_SKIP() << "the temporary file system keeps no user extended attributes";
  std::string path = File("f");
  ASSERT_EQ(::setxattr(path.c_str(), "user.DOSATTRIB", kSambaValue.data(), kSambaValue.size(), 0),
            0);
  disk.SetAttributes(path, kArchive, Links::kFollow);
  EXPECT_EQ(Value(path, "user.DOSATTRIB"), "(none)");
  disk.SetAttributes(path, kArchive | kSystem, Links::kFollow);
  disk.SetAttributes(path, kArchive | kHidden, Links::kFollow);
  EXPECT_EQ(Value(path, "user.DOSATTRIB"), kSambaValue);

  disk.SetAttributes(path, kArchive, Links::kFollow);
  ASSERT_EQ(::setxattr(path.c_str(), "user.DOSATTRIB", "0x0", 3, 0), 0);
  disk.SetAttributes(path, kArchive | kHidden, Links::kFollow);
  EXPECT_EQ(Value(path, "user.DOSATTRIB"), "0x22");
}

// A user may change the extended attributes of a file only while he may
// write it: they are set before the write bits go, and after they come.
TEST_F(PosixDiskTest, HiddenReadOnlyFileOfAnUnprivilegedUser) {
  if (!UserXattrs()) GTEST_SKIP() << "the temporary file system keeps no user extended attributes";
  std::string path = File("f", "x", 0644);
  // As the file's owner without privileges, in a child process.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0);
  }
  pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(2);
    disk.SetAttributes(path, kArchive | kReadOnly | kHidden, Links::kFollow);
    if (disk.ReadAttributes(path, Links::kFollow) != (kArchive | kReadOnly | kHidden)) _exit(3);
    disk.SetAttributes(path, kArchive, Links::kFollow);
    if (disk.ReadAttributes(path, Links::kFollow) != kArchive) _exit(4);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no unprivileged user; 3: setting; 4: clearing";
}

// The last-change time is put back alone: the access time stays as the
// job found it.
TEST_F(PosixDiskTest, PuttingTheTimeBackLeavesTheAccessTime) {
  std::string path = File("f");
  struct timespec times[2] = {{1100000000, 5}, {1200000000, 7}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  const FileHandle file = Opened(path);
  EXPECT_EQ(disk.SetTimeOf(file, FileTime{true, 1300000000, 9}), 0);
  disk.Close(file);
  const struct stat info = Status(path);
  EXPECT_EQ(info.st_atim.tv_sec, 1100000000);
  EXPECT_EQ(info.st_atim.tv_nsec, 5);
  EXPECT_EQ(info.st_mtim.tv_sec, 1300000000);
}

TEST_F(PosixDiskTest, TimeStampRestoresToTheNanosecond) {
  std::string path = File("f");
  struct timespec times[2] = {{0, UTIME_OMIT}, {1234567890, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  FileHandle file;
  ASSERT_EQ(disk.Open(path, OpenMode::kReadWrite, Links::kFollow, &file), 0);
  FileTime read = disk.ReadTime(file);
  EXPECT_EQ(read, (FileTime{true, 1234567890, 123456789}));
  // A write changes it; setting it after the last write gives it back.
  size_t done;
  ASSERT_EQ(disk.Write(file, "more", 4, &done), 0);
  EXPECT_EQ(disk.SetTimeOf(file, FileTime{true, 1000000001, 987654321}), 0);
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 1000000001);
  EXPECT_EQ(info.st_mtim.tv_nsec, 987654321);
  // An unknown time is never set.
  EXPECT_EQ(disk.SetTimeOf(file, FileTime{}), 0);
  ASSERT_EQ(disk.Close(file), 0);
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 1000000001);
  EXPECT_EQ(info.st_mtim.tv_nsec, 987654321);
}

TEST_F(PosixDiskTest, TruncateEndsTheFileAtThePosition) {
  std::string path = File("f", std::string(100, 'x'));
  FileHandle file;
  ASSERT_EQ(disk.Open(path, OpenMode::kReadWrite, Links::kFollow, &file), 0);
  int64_t size = 0;
  ASSERT_EQ(disk.Size(file, &size), 0);
  EXPECT_EQ(size, 100);
  ASSERT_EQ(disk.Seek(file, 40), 0);
  ASSERT_EQ(disk.Truncate(file), 0);
  ASSERT_EQ(disk.Size(file, &size), 0);
  EXPECT_EQ(size, 40);
  ASSERT_EQ(disk.Seek(file, 0), 0);
  ASSERT_EQ(disk.Truncate(file), 0);
  ASSERT_EQ(disk.Close(file), 0);
  EXPECT_EQ(ReadFile(path), "");
}

TEST_F(PosixDiskTest, SyncHasTheSystemWriteTheFileOut) {
  FileHandle file;
  ASSERT_EQ(disk.Open(File("f"), OpenMode::kReadWrite, Links::kFollow, &file), 0);
  lastSynced = -1;
  EXPECT_EQ(disk.Sync(file), 0);
  EXPECT_EQ(lastSynced, file);
  ASSERT_EQ(disk.Close(file), 0);
  EXPECT_EQ(disk.Sync(file), EBADF);
}

TEST_F(PosixDiskTest, ReadAndWriteReportWhatMoved) {
  std::string path = File("f", "0123456789");
  FileHandle file;
  ASSERT_EQ(disk.Open(path, OpenMode::kReadWrite, Links::kFollow, &file), 0);
  char buffer[32];
  size_t done = 99;
  ASSERT_EQ(disk.Seek(file, 4), 0);
  ASSERT_EQ(disk.Read(file, buffer, sizeof buffer, &done), 0);
  EXPECT_EQ(std::string(buffer, done), "456789");
  ASSERT_EQ(disk.Read(file, buffer, sizeof buffer, &done), 0);
  EXPECT_EQ(done, 0u);  // past the end is no failure
  ASSERT_EQ(disk.Seek(file, 12), 0);
  ASSERT_EQ(disk.Write(file, "ab", 2, &done), 0);
  EXPECT_EQ(done, 2u);
  ASSERT_EQ(disk.Close(file), 0);
  EXPECT_EQ(ReadFile(path), std::string("0123456789\0\0ab", 14));
}

// A read gives what the pipe holds in one call of the system, without
// asking again; asked for the rest, a Ctrl-Break pressed meanwhile ends the
// program before a call that would wait (here, on a pipe that does not
// wait, fail with EAGAIN).
TEST_F(PosixDiskTest, APipeGivesWhatItHoldsAndABreakComesBeforeTheRest) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe2(pipeEnds, O_NONBLOCK), 0);
  ASSERT_EQ(::write(pipeEnds[1], "0123456789", 10), 10);
  char buffer[64];
  size_t done = 0;
  EXPECT_EQ(disk.Read(pipeEnds[0], buffer, sizeof buffer, &done), 0);
  EXPECT_EQ(std::string(buffer, done), "0123456789");
  ASSERT_EQ(::write(pipeEnds[1], "abc", 3), 3);
  MemoryConsole console;
  UseConsole(&console);
  RequestBreak();
  Ending end =
      RunToEnd([&] { (void)ReadTakingBreaks(disk, pipeEnds[0], buffer, sizeof buffer, &done); });
  UseConsole(nullptr);
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.code, 255);
  EXPECT_EQ(std::string(buffer, 3), "abc");
}

TEST_F(PosixDiskTest, PositionIsWhereTheFileStandsAndAPipeHasNone) {
  std::string path = File("f", "0123456789");
  FileHandle file;
  ASSERT_EQ(disk.Open(path, OpenMode::kReadWrite, Links::kFollow, &file), 0);
  int64_t position = -1;
  ASSERT_EQ(disk.Seek(file, 7), 0);
  ASSERT_EQ(disk.Position(file, &position), 0);
  EXPECT_EQ(position, 7);
  ASSERT_EQ(disk.Close(file), 0);
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  EXPECT_EQ(disk.Position(pipeEnds[1], &position), ESPIPE);
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

// Room set aside beyond the end leaves the size as it is, and cutting the
// file at its end gives the room back.
TEST_F(PosixDiskTest, ReservedRoomKeepsTheSizeAndACutGivesItBack) {
  std::string path = File("f", "0123456789");
  FileHandle file;
  ASSERT_EQ(disk.Open(path, OpenMode::kReadWrite, Links::kFollow, &file), 0);
  auto blocks = [&] {
    struct stat info {};
    ::fstat(file, &info);
    return info.st_blocks;
  };
  const auto before = blocks();
  disk.ReserveRoom(file, 10, 4 << 20);
  int64_t size = 0;
  ASSERT_EQ(disk.Size(file, &size), 0);
  EXPECT_EQ(size, 10);
  if (blocks() == before) GTEST_SKIP() << "this file system sets no room aside";
  ASSERT_EQ(disk.Seek(file, 5), 0);
  ASSERT_EQ(disk.Truncate(file), 0);
  EXPECT_EQ(blocks(), before);
  ASSERT_EQ(disk.Close(file), 0);
  EXPECT_EQ(ReadFile(path), "01234");
}

// A cut to the file's own size would change nothing but its time, and
// costs a file system that writes the file out on every cut.
TEST_F(PosixDiskTest, AFileThatEndsAtItsPositionIsNotCut) {
  std::string path = File("f", "0123456789");
  const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
  FileHandle file;
  ASSERT_EQ(disk.Open(path, OpenMode::kReadWrite, Links::kFollow, &file), 0);
  ASSERT_EQ(disk.Seek(file, 10), 0);
  ASSERT_EQ(disk.Truncate(file), 0);
  struct stat info {};
  ASSERT_EQ(::fstat(file, &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);
  ASSERT_EQ(disk.Close(file), 0);
  EXPECT_EQ(ReadFile(path), "0123456789");
}

TEST_F(PosixDiskTest, AFileUnderDevShmIsHeldInMemory) {
  if (!FileExists("/dev/shm")) GTEST_SKIP() << "no /dev/shm here";
  std::string path = "/dev/shm/zuplan-held-" + std::to_string(::getpid());
  WriteFile(path, "x");
  FileHandle file;
  ASSERT_EQ(disk.Open(path, OpenMode::kReadOnly, Links::kFollow, &file), 0);
  EXPECT_TRUE(disk.HeldInMemory(file));
  EXPECT_GT(disk.PageSize(), 0);
  EXPECT_EQ(disk.PageSize() & (disk.PageSize() - 1), 0) << "a power of two";
  ASSERT_EQ(disk.Close(file), 0);
  ::unlink(path.c_str());
}

// Holes as the system tells them; the file's end counts as one, and past
// the last data there is none (ENXIO).
TEST_F(PosixDiskTest, TellsTheHolesOfAFileAndExtendsItOverOne) {
  const std::string path = dir / "sparse";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const int64_t mib = int64_t{1} << 20;
  ASSERT_EQ(::pwrite(fd, "x", 1, 4 * mib), 1);
  ASSERT_EQ(::ftruncate(fd, 8 * mib), 0);
  ::close(fd);
  FileHandle file;
  ASSERT_EQ(disk.Open(path, OpenMode::kReadWrite, Links::kFollow, &file), 0);
  int64_t data = -1, hole = -1;
  ASSERT_EQ(disk.NextData(file, 0, &data), 0);
  if (data == 0) GTEST_SKIP() << "this file system tells no holes";
  EXPECT_LE(data, 4 * mib);
  EXPECT_GT(data, 3 * mib);
  ASSERT_EQ(disk.NextHole(file, data, &hole), 0);
  EXPECT_GT(hole, 4 * mib);
  EXPECT_LE(hole, 8 * mib);
  EXPECT_EQ(disk.NextData(file, hole, &data), ENXIO);
  ASSERT_EQ(disk.ExtendTo(file, 12 * mib), 0);
  int64_t size = 0;
  ASSERT_EQ(disk.Size(file, &size), 0);
  EXPECT_EQ(size, 12 * mib);
  EXPECT_LT(Status(path).st_blocks * 512, mib) << "the new bytes take no room";
  ASSERT_EQ(disk.Close(file), 0);
}

// A pipe or a device takes no holes, and /dev/null still takes a copy made
// inside the system.
TEST_F(PosixDiskTest, ADeviceTakesNoHoleButACopyInsideTheSystem) {
  const std::string source = File("source", PatternBytes(100000, 2));
  FileHandle from, to;
  ASSERT_EQ(disk.Open(source, OpenMode::kReadOnly, Links::kFollow, &from), 0);
  ASSERT_EQ(disk.Open("/dev/null", OpenMode::kWriteOnly, Links::kFollow, &to), 0);
  EXPECT_EQ(disk.ExtendTo(to, 4096), EINVAL);
  ASSERT_EQ(disk.Seek(from, 1000), 0);
  size_t done = 0;
  ASSERT_EQ(disk.CopyRange(from, to, 200000, &done), 0);
  EXPECT_EQ(done, 99000u) << "to the source's end";
  int64_t at = 0;
  ASSERT_EQ(disk.Position(from, &at), 0);
  EXPECT_EQ(at, 100000);
  EXPECT_FALSE(disk.SharesBlocks(from));
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  EXPECT_EQ(disk.ExtendTo(pipeEnds[1], 4096), EINVAL);
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  ASSERT_EQ(disk.Close(from), 0);
  ASSERT_EQ(disk.Close(to), 0);
}

TEST_F(PosixDiskTest, CloseReportsAHandleThatIsNoLongerOpen) {
  FileHandle file;
  ASSERT_EQ(disk.Open(File("f"), OpenMode::kReadOnly, Links::kFollow, &file), 0);
  ASSERT_EQ(disk.Close(file), 0);
  EXPECT_EQ(disk.Close(file), EBADF);
}

TEST_F(PosixDiskTest, RenameReplacesAnExistingFile) {
  std::string from = File("from", "new");
  std::string to = File("to", "old contents");
  ASSERT_EQ(::link(to.c_str(), (dir / "old").c_str()), 0);
  ASSERT_EQ(disk.Rename(from, to), 0);
  EXPECT_EQ(ReadFile(to), "new");
  EXPECT_FALSE(FileExists(from));
  EXPECT_EQ(ReadFile(dir / "old"), "old contents");
  EXPECT_EQ(disk.Rename(dir / "missing", to), ENOENT);
  EXPECT_EQ(ReadFile(to), "new");
}

TEST_F(PosixDiskTest, RemoveAndIdentify) {
  std::string a = File("a");
  std::string b = File("b");
  ASSERT_EQ(::link(a.c_str(), (dir / "a2").c_str()), 0);
  const FileHandle one = Opened(a), second = Opened(dir / "a2"), other = Opened(b);
  EXPECT_TRUE(disk.IdentityOf(one).SameFileAs(disk.IdentityOf(second)));
  EXPECT_FALSE(disk.IdentityOf(one).SameFileAs(disk.IdentityOf(other)));
  EXPECT_FALSE(disk.IdentityOf(-1).SameFileAs(disk.IdentityOf(-1)));
  for (FileHandle file : {one, second, other}) disk.Close(file);
  EXPECT_EQ(disk.Remove(b), 0);
  EXPECT_FALSE(FileExists(b));
  EXPECT_EQ(disk.Remove(b), ENOENT);
}

TEST_F(PosixDiskTest, CreateMakesOrEmptiesAFileWithTheUsualPermissions) {
  FileHandle file;
  ASSERT_EQ(disk.Create(dir / "new", Links::kFollow, &file), 0);
  ASSERT_EQ(disk.Close(file), 0);
  EXPECT_EQ(Mode(dir / "new"), 0644u);  // 0666 less the umask 022
  std::string old = File("old", "old contents", 0600);
  ASSERT_EQ(disk.Create(old, Links::kFollow, &file), 0);
  ASSERT_EQ(disk.Close(file), 0);
  EXPECT_EQ(ReadFile(old), "");
}

TEST_F(PosixDiskTest, ALinkIsRefusedWhenNotFollowing) {
  std::string target = File("target", "keep me");
  std::string link = dir / "ZUPLAN.$$$";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  FileHandle file;
  EXPECT_EQ(disk.Open(link, OpenMode::kReadWrite, Links::kDoNotFollow, &file), ELOOP);
  EXPECT_EQ(disk.Create(link, Links::kDoNotFollow, &file), ELOOP);
  EXPECT_EQ(ReadFile(target), "keep me");
  // A link to nowhere is not created through either.
  std::string dangling = dir / "dangling";
  ASSERT_EQ(::symlink((dir / "nowhere").c_str(), dangling.c_str()), 0);
  EXPECT_EQ(disk.Create(dangling, Links::kDoNotFollow, &file), ELOOP);
  EXPECT_FALSE(FileExists(dir / "nowhere"));
  // Followed, the link leads to its target.
  ASSERT_EQ(disk.Open(link, OpenMode::kReadWrite, Links::kFollow, &file), 0);
  EXPECT_EQ(disk.Close(file), 0);
}

TEST_F(PosixDiskTest, ADirectoryIsNoFileToOpen) {
  ::mkdir((dir / "d").c_str(), 0755);
  FileHandle file;
  EXPECT_NE(disk.Open(dir / "d", OpenMode::kReadWriteOrReadOnly, Links::kFollow, &file), 0);
  EXPECT_NE(disk.Open(dir / "d", OpenMode::kReadOnly, Links::kFollow, &file), 0);
  EXPECT_EQ(disk.Open(dir / "missing", OpenMode::kReadOnly, Links::kFollow, &file), ENOENT);
}

// A file that refuses writing opens for reading alone; its handle reads but
// never writes.
void ExpectReadOnlyFallback(PosixDisk& disk, const std::string& path) {
  FileHandle file;
  EXPECT_NE(disk.Open(path, OpenMode::kReadWrite, Links::kFollow, &file), 0);
  ASSERT_EQ(disk.Open(path, OpenMode::kReadWriteOrReadOnly, Links::kFollow, &file), 0);
  char buffer[4];
  size_t done = 0;
  EXPECT_EQ(disk.Read(file, buffer, sizeof buffer, &done), 0);
  EXPECT_EQ(done, sizeof buffer);
  EXPECT_NE(disk.Write(file, "x", 1, &done), 0);
  EXPECT_EQ(disk.Close(file), 0);
}

TEST_F(PosixDiskTest, ARunningProgramOpensForReadingOnly) {
  // Busy text refuses writing, whoever asks.
  ExpectReadOnlyFallback(disk, "/proc/self/exe");
}

TEST_F(PosixDiskTest, AFileWithoutWritePermissionOpensForReadingOnly) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes to files without write permission";
  std::string path = File("f", "data", 0444);
  ExpectReadOnlyFallback(disk, path);
}

TEST_F(PosixDiskTest, APrivateFileIsNewAndItsOwnersAlone) {
  FileHandle file;
  ASSERT_EQ(disk.CreatePrivate(At(dir / "new"), &file), 0);
  ASSERT_EQ(disk.Close(file), 0);
  EXPECT_EQ(Mode(dir / "new"), 0600u);
  // A name taken in any way is refused, and nothing is written through it.
  std::string old = File("old", "old contents");
  EXPECT_EQ(disk.CreatePrivate(At(old), &file), EEXIST);
  EXPECT_EQ(ReadFile(old), "old contents");
  ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "dangling").c_str()), 0);
  EXPECT_EQ(disk.CreatePrivate(At(dir / "dangling"), &file), EEXIST);
  EXPECT_FALSE(FileExists(dir / "nowhere"));
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(disk.CreatePrivate(At(dir / "fifo"), &file), EEXIST);
}

// A file of the user's own is opened by its descriptor's say, not its
// name's; anything else is refused unchanged, and a pipe is not waited for.
TEST_F(PosixDiskTest, OnlyTheUsersOwnFileOpensAsHisOwn) {
  FileHandle file;
  std::string own = File("own", "mine");
  ASSERT_EQ(disk.OpenOwnFile(At(own), &file), 0);
  size_t done = 0;
  ASSERT_EQ(disk.Write(file, "MINE", 4, &done), 0);
  ASSERT_EQ(disk.Close(file), 0);
  EXPECT_EQ(ReadFile(own), "MINE");

  std::string target = File("target", "keep me");
  ASSERT_EQ(::symlink(target.c_str(), (dir / "link").c_str()), 0);
  ASSERT_EQ(::link(target.c_str(), (dir / "second").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::vector<std::string> refused = {dir / "link", dir / "second", dir / "fifo"};
  if (::geteuid() == 0) {
    std::string others = File("others", "keep me");
    ASSERT_EQ(::chown(others.c_str(), 65534, 65534), 0);
    refused.push_back(others);
  }
  for (const std::string& path : refused) {
    const struct stat before = Status(path);
    EXPECT_NE(disk.OpenOwnFile(At(path), &file), 0) << path;
    const struct stat after = Status(path);
    EXPECT_EQ(after.st_mode, before.st_mode) << path;
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec) << path;
  }
  EXPECT_EQ(ReadFile(target), "keep me");
  EXPECT_EQ(disk.OpenOwnFile(At(dir / "missing"), &file), ENOENT);
}

// A pipe opened to be written alone: when its reader goes, writing fails
// instead of waiting for a reader that the program itself would be.
TEST_F(PosixDiskTest, AWriteOnlyPipeLosesItsReader) {
  std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  FileHandle file;
  ASSERT_EQ(disk.Open(fifo, OpenMode::kWriteOnly, Links::kFollow, &file), 0);
  size_t done = 0;
  ASSERT_EQ(disk.Write(file, "ab", 2, &done), 0);
  ::close(reader);
  void (*oldHandler)(int) = ::signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(disk.Write(file, "cd", 2, &done), EPIPE);
  ::signal(SIGPIPE, oldHandler);
  EXPECT_EQ(disk.Close(file), 0);
}

TEST_F(PosixDiskTest, OnlyARegularFileOpensAsOne) {
  FileHandle file;
  std::string plain = File("plain", "text");
  ASSERT_EQ(disk.Open(plain, OpenMode::kReadOnlyRegularFile, Links::kFollow, &file), 0);
  char buffer[8];
  size_t done = 0;
  ASSERT_EQ(disk.Read(file, buffer, sizeof buffer, &done), 0);
  EXPECT_EQ(std::string(buffer, done), "text");
  ASSERT_EQ(disk.Close(file), 0);
  // A pipe nobody writes is refused at once, not waited for.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(disk.Open(dir / "fifo", OpenMode::kReadOnlyRegularFile, Links::kFollow, &file), EINVAL);
  ASSERT_EQ(::symlink("/dev/zero", (dir / "zero").c_str()), 0);
  EXPECT_EQ(disk.Open(dir / "zero", OpenMode::kReadOnlyRegularFile, Links::kFollow, &file), EINVAL);
  EXPECT_EQ(disk.Open("/dev/null", OpenMode::kReadOnlyRegularFile, Links::kFollow, &file), EINVAL);
  ::mkdir((dir / "d").c_str(), 0755);
  EXPECT_NE(disk.Open(dir / "d", OpenMode::kReadOnlyRegularFile, Links::kFollow, &file), 0);
}

// What a guarded file looked like comes back at the program's end, by the
// road every ending takes (signal handlers included), or when asked.
TEST_F(PosixDiskTest, AGuardedFileGetsItsModeAndAttributeBack) {
  if (!UserXattrs()) GTEST_SKIP() << "the temporary file system keeps no user extended attributes";
  std::string path = File("f", "x", 0444);
  ASSERT_EQ(::setxattr(path.c_str(), "user.DOSATTRIB", kSambaValue.data(), kSambaValue.size(), 0),
            0);
  const FileHandle file = Opened(path);
  disk.GuardAttributesOf(file);
  disk.SetAttributes(path, kArchive, Links::kFollow);
  ASSERT_EQ(Mode(path), 0644u);
  ASSERT_EQ(Value(path, "user.DOSATTRIB"), "(none)");
  PutBackNow();
  EXPECT_EQ(Mode(path), 0444u);
  EXPECT_EQ(Value(path, "user.DOSATTRIB"), kSambaValue);
  // Once put back, nothing is left to do at the end.
  ::chmod(path.c_str(), 0600);
  PutBackNow();
  EXPECT_EQ(Mode(path), 0600u);

  // Put back on request; a file that had no attribute has none again.
  std::string other = File("g", "x", 0555);
  const FileHandle otherFile = Opened(other);
  disk.GuardAttributesOf(otherFile);
  disk.SetAttributes(other, kArchive | kHidden, Links::kFollow);
  disk.RestoreGuardedAttributes();
  EXPECT_EQ(Mode(other), 0555u);
  EXPECT_EQ(Value(other, "user.DOSATTRIB"), "(none)");
  PutBackNow();
  EXPECT_EQ(Mode(other), 0555u);
  disk.Close(file);
  disk.Close(otherFile);
}

TEST_F(PosixDiskTest, NothingButARegularFileIsGuardedOrChanged) {
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0444), 0);
  ::mkdir((dir / "d").c_str(), 0555);
  for (const std::string& path : {dir / "fifo", dir / "d"}) {
    FileHandle found;
    // Found, not opened: a pipe is not waited for.
    ASSERT_EQ(disk.FindAt(At(path), &found), 0);
    disk.GuardAttributesOf(found);
    disk.SetAttributesOf(found, kArchive);
    disk.Close(found);
    EXPECT_EQ(Mode(path), path == dir / "d" ? 0555u : 0444u) << path;
  }
}

TEST_F(PosixDiskTest, PermissionsCopiedAreTheWholeOfThem) {
  if (!UserXattrs()) GTEST_SKIP() << "the temporary file system keeps no user extended attributes";
  std::string from = File("from", "x", 0640);
  // Readable by the user 65534 too, beyond what the mode says.
  const std::string acl = AccessList({{1, 6, 0xFFFFFFFF},
                                      {2, 4, 65534},
                                      {4, 4, 0xFFFFFFFF},
                                      {0x10, 4, 0xFFFFFFFF},
                                      {0x20, 0, 0xFFFFFFFF}});
  if (::setxattr(from.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
    GTEST_SKIP() << "the temporary file system keeps no access lists";
  }
  ASSERT_EQ(::setxattr(from.c_str(), "user.origin", "abc", 3, 0), 0);
  ASSERT_EQ(::setxattr(from.c_str(), "user.DOSATTRIB", kSambaValue.data(), kSambaValue.size(), 0),
            0);
  FileHandle file;
  ASSERT_EQ(disk.CreatePrivate(At(dir / "to"), &file), 0);
  ASSERT_EQ(::fsetxattr(file, "user.stale", "1", 1, 0), 0);
  const FileHandle source = Opened(from);
  disk.CopyPermissions(source, file);
  disk.Close(source);
  ASSERT_EQ(disk.Close(file), 0);
  const std::string to = dir / "to";
  EXPECT_EQ(Mode(to), 0640u);
  EXPECT_EQ(Value(to, "system.posix_acl_access"), acl);
  EXPECT_EQ(Value(to, "user.origin"), "abc");
  EXPECT_EQ(Value(to, "user.DOSATTRIB"), kSambaValue);
  EXPECT_EQ(Value(to, "user.stale"), "(none)");
}

// ---- Files that another user cannot turn against the job ----

// Who besides the user may put a file into the current folder, by its
// mode, owner and access list.
struct FolderCase : NamedCase {
  mode_t mode;
  uid_t owner;  // 0: whoever runs the test
  std::string accessList;
  FolderWriters writers;
};

class FolderWritersTest : public PosixDiskTest, public ::testing::WithParamInterface<FolderCase> {
 protected:
  void TearDown() override {
    if (!roomy_.empty()) Unmount(roomy_);
    PosixDiskTest::TearDown();
  }
  // A folder whose file system holds `accessList`: the temporary one's, or
  // else one in memory, which holds lists up to 64 KiB; empty, with the
  // reason in `why`, when there is none.
  std::string FolderWithList(const std::string& accessList, std::string* why) {
    std::string folder = dir / "folder";
    if (!MakeFolder(folder)) return "";
    if (accessList.empty() || SetList(folder, accessList)) return folder;
    if (errno != ENOSPC && errno != E2BIG) {
      *why = "the temporary file system keeps no access lists";
      return "";
    }
    if (!CanMount()) {
      *why = "the temporary file system cannot hold so long an access list, and only root mounts";
      return "";
    }
    roomy_ = dir / "roomy";
    folder = roomy_ + "/folder";
    if (!MountTmpfs(roomy_, 1u << 20)) {
      ADD_FAILURE() << "cannot mount a file system in memory at " << roomy_;
      return "";
    }
    if (!MakeFolder(folder)) return "";
    if (!SetList(folder, accessList)) *why = "a file system in memory keeps no access lists";
    return why->empty() ? folder : "";
  }

 private:
  bool MakeFolder(const std::string& folder) {
    const FolderCase& c = GetParam();
    const bool made = ::mkdir(folder.c_str(), 0700) == 0 &&
                      (c.owner == 0 || ::chown(folder.c_str(), c.owner, c.owner) == 0) &&
                      ::chmod(folder.c_str(), c.mode) == 0;
    if (!made) ADD_FAILURE() << "cannot make " << folder << ": " << std::strerror(errno);
    return made;
  }
  static bool SetList(const std::string& folder, const std::string& accessList) {
    return ::setxattr(folder.c_str(), "system.posix_acl_access", accessList.data(),
                      accessList.size(), 0) == 0;
  }

  std::string roomy_;
};

TEST_P(FolderWritersTest, TellsWhoElseMayWriteTheFolder) {
  const FolderCase& c = GetParam();
  if (c.owner != 0 && ::geteuid() != 0) GTEST_SKIP() << "only root can give a folder away";
  std::string why;
  const std::string folder = FolderWithList(c.accessList, &why);
  if (folder.empty()) GTEST_SKIP() << why;
  Place place;
  ASSERT_EQ(disk.FindPlace(folder + "/file", &place), 0);
  const FolderJudgement judgement = disk.JudgeFolder(place.folder);
  disk.Close(place.folder);
  EXPECT_EQ(judgement.writers, c.writers);
  // What stands in the way is said; nothing is said of a folder of one's own.
  EXPECT_EQ(judgement.reason.empty(), c.writers == FolderWriters::kUserAlone) << judgement.reason;
}

// Owner rwx, the user 65533 (another) with the given permissions, group
// r-x, mask as given, others r-x.
std::string ListWithAnotherUser(uint32_t permissions, uint32_t mask) {
  return AccessList({{1, 7, 0xFFFFFFFF},
                     {2, permissions, 65533},
                     {4, 5, 0xFFFFFFFF},
                     {0x10, mask, 0xFFFFFFFF},
                     {0x20, 5, 0xFFFFFFFF}});
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FolderWritersTest,
    ::testing::Values(
        FolderCase{"UserAlone", 0755, 0, "", FolderWriters::kUserAlone},
        FolderCase{"Group", 0775, 0, "", FolderWriters::kGroup},
        FolderCase{"Others", 0757, 0, "", FolderWriters::kOthers},
        FolderCase{"StickyForAll", 01777, 0, "", FolderWriters::kUserAlone},
        FolderCase{"AnotherUsersOwn", 0755, 65534, "", FolderWriters::kOthers},
        FolderCase{"ListedUser", 0775, 0, ListWithAnotherUser(7, 7), FolderWriters::kOthers},
        FolderCase{"ListedUserMasked", 0755, 0, ListWithAnotherUser(7, 5),
                   FolderWriters::kUserAlone},
        // Its owner may chmod it, or move files in it, at any time.
        FolderCase{"AnotherUsersReadOnly", 0555, 65534, "", FolderWriters::kOthers},
        FolderCase{"AnotherUsersSticky", 01755, 65534, "", FolderWriters::kOthers},
        FolderCase{"AnotherUsersStickyForAll", 01777, 65534, "", FolderWriters::kOthers},
        // Longer than 4 KiB, another user's write entry last.
        FolderCase{"ListedUserFarDown", 0775, 0, LongAccessList(4096, 65533, 7),
                   FolderWriters::kOthers}),
    CaseName());

// A name is the open file while it leads to it alone; a second handle
// stays open after the first closes, and gives the file its time.
TEST_F(PosixDiskTest, ANameIsTheOpenFileOnlyWhileItLeadsToItAlone) {
  FileHandle file, kept;
  const Place t = At(dir / "t");
  ASSERT_EQ(disk.CreatePrivate(t, &file), 0);
  EXPECT_TRUE(disk.NameIsFile(t, file));
  ASSERT_EQ(::link((dir / "t").c_str(), (dir / "second").c_str()), 0);
  EXPECT_FALSE(disk.NameIsFile(t, file));  // two names
  ASSERT_EQ(::unlink((dir / "second").c_str()), 0);
  ASSERT_EQ(disk.Duplicate(file, &kept), 0);
  ASSERT_EQ(disk.Close(file), 0);
  ASSERT_EQ(::rename((dir / "t").c_str(), (dir / "moved").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "moved").c_str(), (dir / "t").c_str()), 0);
  EXPECT_FALSE(disk.NameIsFile(t, kept));  // a link to it
  EXPECT_TRUE(disk.NameIsFile(At(dir / "moved"), kept));
  EXPECT_EQ(disk.SetTimeOf(kept, FileTime{true, 1000000000, 0}), 0);
  EXPECT_EQ(Status(dir / "moved").st_mtim.tv_sec, 1000000000);
  ASSERT_EQ(disk.Close(kept), 0);
}

// A file given another's permissions is its owner's alone again.
TEST_F(PosixDiskTest, APrivateFileLosesTheAccessListItWasGiven) {
  const std::string from = File("from", "data", 0644);
  const std::string acl = ListWithAnotherUser(6, 6);
  if (::setxattr(from.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
    GTEST_SKIP() << "the temporary file system keeps no access lists";
  }
  FileHandle file;
  ASSERT_EQ(disk.CreatePrivate(At(dir / "to"), &file), 0);
  const FileHandle source = Opened(from);
  disk.CopyPermissions(source, file);
  disk.Close(source);
  ASSERT_NE(Mode(dir / "to"), 0600u);
  disk.MakePrivate(file);
  ASSERT_EQ(disk.Close(file), 0);
  EXPECT_EQ(Mode(dir / "to"), 0600u);
  EXPECT_EQ(Value(dir / "to", "system.posix_acl_access"), "(none)");
  EXPECT_EQ(Status(dir / "to").st_uid, ::geteuid());
}

}  // namespace

namespace {

// ---- Names looked up once ----

// A file is opened again through its handle; where the system has no /proc
// (hidden here by a file system of the test's own), by its name again, and
// what opens is compared with the file held: another file put under the
// name meanwhile is refused, and nothing is done to it.
TEST_F(PosixDiskTest, AFileOpenedAgainIsTheFileHeld) {
  const std::string path = File("a", "one");
  const Place place = At(path);
  FileHandle held, again;
  ASSERT_EQ(disk.FindAt(place, &held), 0);
  ASSERT_EQ(disk.Reopen(held, place, OpenMode::kWriteOnly, &again), 0);
  EXPECT_TRUE(disk.IdentityOf(again).SameFileAs(disk.IdentityOf(held)));
  disk.Close(again);
  if (!CanMount()) GTEST_SKIP() << "only root hides /proc";
  ASSERT_TRUE(MountTmpfs("/proc", 1 << 16));
  ASSERT_EQ(disk.Reopen(held, place, OpenMode::kWriteOnly, &again), 0);
  EXPECT_TRUE(disk.IdentityOf(again).SameFileAs(disk.IdentityOf(held)));
  disk.Close(again);
  ASSERT_EQ(::rename(path.c_str(), (dir / "a.old").c_str()), 0);
  WriteFile(path, "theirs");
  EXPECT_EQ(disk.Reopen(held, place, OpenMode::kWriteOnly, &again), kNotTheSameFile);
  Unmount("/proc");
  EXPECT_EQ(ReadFile(path), "theirs");
  EXPECT_EQ(ReadFile(dir / "a.old"), "one");
  disk.Close(held);
}

// A symbolic link is followed only where its owner could have put a file
// under its name anyway: the user, root, or the folder's owner.
TEST_F(PosixDiskTest, AnotherUsersLinkIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link away";
  const std::string target = File("target", "keep");
  ASSERT_EQ(::symlink(target.c_str(), (dir / "link").c_str()), 0);
  FileHandle file;
  ASSERT_EQ(disk.OpenAt(At(dir / "link"), OpenMode::kReadOnly, &file), 0);
  disk.Close(file);
  ASSERT_EQ(::lchown((dir / "link").c_str(), 65534, 65534), 0);
  for (const OpenMode mode : {OpenMode::kReadOnly, OpenMode::kWriteOnly}) {
    EXPECT_EQ(disk.OpenAt(At(dir / "link"), mode, &file), kLinkOfAnotherUser);
  }
  EXPECT_EQ(disk.FindAt(At(dir / "link"), &file), kLinkOfAnotherUser);
  EXPECT_EQ(disk.CreateAt(At(dir / "link"), &file), kLinkOfAnotherUser);
  EXPECT_EQ(ReadFile(target), "keep");
  // In a folder of his own, his link is as good as a file he put there.
  const std::string his = dir / "his";
  ASSERT_EQ(::mkdir(his.c_str(), 0755), 0);
  ASSERT_EQ(::symlink(target.c_str(), (his + "/link").c_str()), 0);
  ASSERT_EQ(::lchown((his + "/link").c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chown(his.c_str(), 65534, 65534), 0);
  ASSERT_EQ(disk.OpenAt(At(his + "/link"), OpenMode::kReadOnly, &file), 0);
  disk.Close(file);
}

}  // namespace
