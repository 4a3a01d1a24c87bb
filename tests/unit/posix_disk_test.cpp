#include "platform/posix/posix_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "support/files.h"

namespace {

class PosixDiskTest : public ::testing::Test {
 protected:
  void SetUp() override { oldMask_ = ::umask(022); }
  void TearDown() override { ::umask(oldMask_); }

  std::string File(const std::string& name, const std::string& data = "data",
                   mode_t mode = 0644) {
    std::string path = dir / name;
    WriteFile(path, data);
    ::chmod(path.c_str(), mode);
    return path;
  }
  static mode_t Mode(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
  }
  // Whether the temporary directory's file system keeps user attributes.
  bool UserXattrs() {
    std::string probe = File("probe");
    return ::setxattr(probe.c_str(), "user.zuplan-probe", "1", 1, 0) == 0;
  }

  TempDir dir;
  PosixDisk disk;
  mode_t oldMask_ = 0;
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

INSTANTIATE_TEST_SUITE_P(Modes, ModeAttributeTest,
                         ::testing::Values(ModeCase{0644, kArchive}, ModeCase{0200, kArchive},
                                           ModeCase{0464, kArchive}, ModeCase{0602, kArchive},
                                           ModeCase{0444, kArchive | kReadOnly},
                                           ModeCase{0000, kArchive | kReadOnly},
                                           ModeCase{0555, kArchive | kReadOnly}),
                         [](const auto& info) {
                           char name[16];
                           std::snprintf(name, sizeof name, "Mode%03o",
                                         static_cast<unsigned>(info.param.mode));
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
  for (uint16_t word : {kArchive | kHidden, kArchive | kSystem, kArchive | kHidden | kSystem,
                        kArchive | kHidden | kSystem | kReadOnly}) {
    disk.SetAttributes(path, word, Links::kFollow);
    EXPECT_EQ(disk.ReadAttributes(path, Links::kFollow), word);
    char text[32] = {};
    ASSERT_GT(::getxattr(path.c_str(), "user.DOSATTRIB", text, sizeof text - 1), 2);
    EXPECT_EQ(std::string(text, 2), "0x");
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
  } cases[] = {{"0x2", kArchive | kHidden}, {"0X6", kArchive | kHidden | kSystem},
               {"0x20", kArchive},          {"0x27", kArchive | kHidden | kSystem},
               {"2", kArchive},             {"0x", kArchive},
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
  ASSERT_EQ(disk.Close(file), 0);
  disk.SetTime(path, FileTime{true, 1000000001, 987654321});
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 1000000001);
  EXPECT_EQ(info.st_mtim.tv_nsec, 987654321);
  // An unknown time is never set.
  disk.SetTime(path, FileTime{});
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
  ASSERT_EQ(disk.Seek(file, 10), 0);
  ASSERT_EQ(disk.Truncate(file), 0);
  EXPECT_EQ(blocks(), before);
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
  EXPECT_TRUE(disk.Identify(a).SameFileAs(disk.Identify(dir / "a2")));
  EXPECT_FALSE(disk.Identify(a).SameFileAs(disk.Identify(b)));
  EXPECT_FALSE(disk.Identify(dir / "missing").SameFileAs(disk.Identify(dir / "missing")));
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

}  // namespace
