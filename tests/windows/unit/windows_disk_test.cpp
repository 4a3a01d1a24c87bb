// The Windows disk on real files: attributes, time stamps, opening, the
// replacing rename and the system's errors as the program's numbers.
#include "platform/windows/windows_disk.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>

#include "messages/run_time_errors.h"
#include "platform/program_end.h"
#include "platform/windows/system_errors.h"
#include "platform/windows/wide_text.h"
#include "support/files.h"
#include "support/named_case.h"

namespace {

// The place of a path on a disk; its folder stays open until the disk goes.
Place PlaceOn(Disk& disk, const std::string& path) {
  // EXPECT is used here because an ASSERT can only stand in a function returning void. After a
  // failure the test goes on with the Place as it was made. The tests also ask for names that do
  // not exist yet, so a missing file is no error here.
  Place place;
  EXPECT_EQ(disk.FindPlace(path, &place), 0) << path;
  return place;
}

// Gives each test a folder and a disk of its own. The order of the two fields matters: members are
// destroyed in reverse, so the disk lets go of the folders it holds open before the destructor of
// dir runs.
class WindowsDiskTest : public ::testing::Test {
 protected:
  Place At(const std::string& path) { return PlaceOn(disk, path); }
  // Opens for reading and leaves the closing to the caller. The handle starts at -1, which the
  // disk knows as no file, so a failed open does not hand back a stray number.
  FileHandle Opened(const std::string& path) {
    FileHandle file = -1;
    EXPECT_EQ(disk.Open(path, OpenMode::kReadOnly, Links::kFollow, &file), 0) << path;
    return file;
  }
  // Writes the file anew and returns its full path, so that a test can make and name its file in
  // one line.
  std::string File(const std::string& name, const std::string& data = "data") {
    std::string path = dir / name;
    WriteFile(path, data);
    return path;
  }
  // Asks Windows directly, past the disk under test, so that a mistake shared by the disk's setter
  // and getter would still show. A missing file gives INVALID_FILE_ATTRIBUTES, which has every bit
  // set.
  static DWORD SystemAttributes(const std::string& path) {
    return GetFileAttributesW(WideFromUtf8(path).c_str());
  }

  TempDir dir;
  WindowsDisk disk;
};

// The parameter comes through WithParamInterface because the fixture is already a Test;
// TestWithParam would bring in a second Test base.
class AttributeWords : public WindowsDiskTest, public ::testing::WithParamInterface<uint16_t> {};

// Each of the PC's bits is the system's own, set and read back by name.
// Archive is left out of the comparison where the file system marks every
// file so (Wine does, as the POSIX layer does).
TEST_P(AttributeWords, AreKeptByTheSystemAsThePcHasThem) {
  const uint16_t word = GetParam();
  std::string path = File("a.dat");
  // With every bit cleared first, an archive bit read next can only come from the file system
  // itself, and is then expected with each word.
  disk.SetAttributes(path, 0, Links::kFollow);
  const uint16_t alwaysSet = disk.ReadAttributes(path, Links::kFollow) & kArchive;
  disk.SetAttributes(path, word, Links::kFollow);
  EXPECT_EQ(disk.ReadAttributes(path, Links::kFollow), word | alwaysSet);
  // The mask 0x37 keeps read-only (1), hidden (2), system (4), directory (0x10) and archive
  // (0x20). It drops what Windows may add, such as FILE_ATTRIBUTE_NORMAL (0x80), which it reports
  // for a file with no other bits: 0x80 & 0x37 is 0, as the word 0 expects.
  EXPECT_EQ(SystemAttributes(path) & 0x37u, static_cast<DWORD>(word | alwaysSet));
  // Back to archive-only, which clears read-only, hidden and system.
  disk.SetAttributes(path, kArchive, Links::kFollow);
  // No allowance is needed here: archive is asked for, so the answer is the same whether or not
  // the file system sets it by itself.
  EXPECT_EQ(disk.ReadAttributes(path, Links::kFollow), kArchive);
}

// No bits, each bit alone, all four together and one pair, so that a bit lost or mixed up with
// another shows in at least one case.
INSTANTIATE_TEST_SUITE_P(Windows, AttributeWords,
                         ::testing::Values(0, kReadOnly, kHidden, kSystem, kArchive,
                                           kReadOnly | kHidden | kSystem | kArchive,
                                           kHidden | kArchive));

// No bit at all is the system's FILE_ATTRIBUTE_NORMAL, since a value of 0
// would leave the file's bits as they were; by name and through a handle.
TEST_F(WindowsDiskTest, NoBitsClearTheBitsTheFileHad) {
  std::string path = File("a.dat");
  disk.SetAttributes(path, kReadOnly | kHidden | kSystem, Links::kFollow);
  disk.SetAttributes(path, 0, Links::kFollow);
  // Archive stays out of the mask, since some file systems set it on every file.
  EXPECT_EQ(disk.ReadAttributes(path, Links::kFollow) & (kReadOnly | kHidden | kSystem), 0);
  // Read-only is left out this time: it could make the opening for writing below fail before the
  // handle is tried.
  disk.SetAttributes(path, kHidden | kSystem, Links::kFollow);
  FileHandle file;
  ASSERT_EQ(disk.Open(path, OpenMode::kReadWrite, Links::kFollow, &file), 0);
  EXPECT_EQ(disk.SetAttributesOf(file, 0), 0);
  EXPECT_EQ(disk.ReadAttributesOf(file) & (kHidden | kSystem), 0);
  disk.Close(file);
}

TEST_F(WindowsDiskTest, MissingFileAndFolderHaveNoAttributes) {
  ASSERT_EQ(CreateDirectoryW(WideFromUtf8(dir / "folder").c_str(), nullptr), TRUE);
  // The answer 0 is also that of a file with no bits set, so it does not tell by itself whether
  // the file exists.
  EXPECT_EQ(disk.ReadAttributes(dir / "none.dat", Links::kFollow), 0);
  EXPECT_EQ(disk.ReadAttributes(dir / "folder", Links::kFollow) & kDirectory, kDirectory);
}

TEST_F(WindowsDiskTest, ReadOnlyFileOpensForReadingOnlyWhereWritingIsRefused) {
  std::string path = File("a.dat", "abc");
  disk.SetAttributes(path, kReadOnly, Links::kFollow);
  FileHandle file;
  // A trial first: a user whom the read-only bit does not stop can't show the fall back to
  // reading. GTEST_SKIP leaves the function at once, so the file is closed and made writable
  // before it.
  if (disk.Open(path, OpenMode::kReadWrite, Links::kFollow, &file) == 0) {
    disk.Close(file);
    disk.SetAttributes(path, kArchive, Links::kFollow);
    GTEST_SKIP() << "this user may write a read-only file here (Wine run by root)";
  }
  // The same file that was just refused for writing now opens, because this mode settles for
  // reading alone.
  ASSERT_EQ(disk.Open(path, OpenMode::kReadWriteOrReadOnly, Links::kFollow, &file), 0);
  char buffer[8];
  size_t done = 0;
  EXPECT_EQ(disk.Read(file, buffer, sizeof buffer, &done), 0);
  EXPECT_EQ(std::string(buffer, done), "abc");
  // Shows that the handle really is one for reading only, and that the failure comes at the write
  // and not at the opening.
  EXPECT_NE(disk.Write(file, "x", 1, &done), 0);
  EXPECT_EQ(disk.Close(file), 0);
  // Windows does not delete a file while it is read-only, so the bit is taken off before the test
  // ends.
  disk.SetAttributes(path, kArchive, Links::kFollow);
}

TEST_F(WindowsDiskTest, OpeningErrorsAreThePcsNumbers) {
  ASSERT_EQ(CreateDirectoryW(WideFromUtf8(dir / "folder").c_str(), nullptr), TRUE);
  FileHandle file;
  // Two steps are tested together: the disk returns an errno value, and RunTimeErrorNumber turns
  // it into the PC's number for a failed opening.
  EXPECT_EQ(
      RunTimeErrorNumber(disk.Open(dir / "none.dat", OpenMode::kReadWrite, Links::kFollow, &file),
                         FailedOperation::kOpen),
      2);
  // A missing folder is a missing name, as the Linux build reports it.
  EXPECT_EQ(disk.Open(dir / "none/a.dat", OpenMode::kReadWrite, Links::kFollow, &file), ENOENT);
  // Windows answers a plain attempt to open a folder as a file with access denied, so the disk has
  // to tell a folder apart from a file the user may not open.
  EXPECT_EQ(disk.Open(dir / "folder", OpenMode::kReadWrite, Links::kFollow, &file), EISDIR);
  EXPECT_NE(disk.Create(dir / "folder", Links::kFollow, &file), 0);
}

// A file another program holds open without sharing is in use, not a
// permission the user lacks.
TEST_F(WindowsDiskTest, AFileAnotherProgramHoldsIsInUse) {
  std::string path = File("a.dat", "abc");
  // The share mode of 0 is what makes the conflict. Windows checks sharing between handles, not
  // between processes, so this second handle in the same process can stand for another program.
  HANDLE held =
      CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  FileHandle file;
  EXPECT_EQ(disk.Open(path, OpenMode::kReadOnly, Links::kFollow, &file), kInUseByAnotherProgram);
  CloseHandle(held);
}

TEST_F(WindowsDiskTest, ReadWriteSeekSizeAndTruncate) {
  std::string path = File("a.dat", "0123456789");
  FileHandle file;
  ASSERT_EQ(disk.Open(path, OpenMode::kReadWrite, Links::kFollow, &file), 0);
  int64_t size = 0;
  EXPECT_EQ(disk.Size(file, &size), 0);
  EXPECT_EQ(size, 10);
  size_t done = 0;
  // The write starts at 3 and leaves the position at 5, and Truncate cuts the file there. Of
  // "0123456789" that leaves "012ab", so the digits after the new bytes are gone too.
  EXPECT_EQ(disk.Seek(file, 3), 0);
  EXPECT_EQ(disk.Write(file, "ab", 2, &done), 0);
  EXPECT_EQ(done, 2u);
  EXPECT_EQ(disk.Truncate(file), 0);
  // Past the end a read gives nothing and no failure.
  char buffer[4];
  // Position 100 lies far beyond the 5 bytes left. Seeking there is allowed and does not lengthen
  // the file, as the contents read after closing show. The count was 2 from the write, so 0 proves
  // that Read sets it.
  EXPECT_EQ(disk.Seek(file, 100), 0);
  EXPECT_EQ(disk.Read(file, buffer, sizeof buffer, &done), 0);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(disk.Close(file), 0);
  EXPECT_EQ(ReadFile(path), "012ab");
  // A handle closed once is no longer known, so a second Close reports EBADF.
  EXPECT_EQ(disk.Close(file), EBADF);
}

TEST_F(WindowsDiskTest, CreateEmptiesAnExistingFile) {
  std::string path = File("a.dat", "old contents");
  FileHandle file;
  ASSERT_EQ(disk.Create(path, Links::kDoNotFollow, &file), 0);
  EXPECT_EQ(disk.Close(file), 0);
  EXPECT_EQ(ReadFile(path), "");
}

TEST_F(WindowsDiskTest, TimeStampIsSetAndReadTo100Nanoseconds) {
  std::string path = File("a.dat");
  FileHandle file;
  ASSERT_EQ(disk.Open(path, OpenMode::kWriteOnly, Links::kFollow, &file), 0);
  // Its time is set all the same once it is read-only.
  EXPECT_EQ(disk.SetAttributesOf(file, kReadOnly), 0);
  // The nanoseconds are a whole number of the system's 100-nanosecond units (1234567 of them), so
  // the time can come back exactly. A value ending in 89 could not.
  const FileTime time{true, 1000000000, 123456700};
  EXPECT_EQ(disk.SetTimeOf(file, time), 0);
  disk.Close(file);
  // The time is read through a new handle, so it must have been stored with the file and have
  // outlasted the closing of the first one.
  ASSERT_EQ(disk.Open(path, OpenMode::kReadOnly, Links::kFollow, &file), 0);
  EXPECT_EQ(disk.ReadTime(file), time);
  disk.Close(file);
  disk.SetAttributes(path, kArchive, Links::kFollow);
}

// Wine moves an open file by the name it was opened with, not by the file.
bool UnderWine() {
  // ntdll is loaded in every Windows process, so its handle can be looked up without loading it,
  // and there is nothing to free. Wine's own ntdll exports wine_get_version, and that of Windows
  // does not.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// The open file itself takes the new name, replacing a read-only file; the
// names are checked against the open file.
TEST_F(WindowsDiskTest, AnOpenFileIsMovedByItsHandle) {
  std::string target = File("target.dat", "old");
  disk.SetAttributes(target, kReadOnly, Links::kFollow);
  FileHandle file;
  const Place temporary = At(dir / "new.tmp");
  ASSERT_EQ(disk.CreatePrivate(temporary, &file), 0);
  size_t done;
  ASSERT_EQ(disk.Write(file, "piece", 5, &done), 0);
  EXPECT_TRUE(disk.NameIsFile(temporary, file));
  // Before the move the target's name still belongs to the old file. The same question is asked
  // again afterwards, with the handle open throughout, and the answer must have turned round.
  EXPECT_FALSE(disk.NameIsFile(At(target), file));
  EXPECT_EQ(disk.RenameOpen(file, temporary, At(target), nullptr), 0);
  EXPECT_TRUE(disk.NameIsFile(At(target), file));
  EXPECT_FALSE(FileExists(dir / "new.tmp"));
  disk.Close(file);
  EXPECT_EQ(ReadFile(target), "piece");
}

// Sees the target as the move by handle finds it, and may refuse the move
// as the system would. Wine moves over a read-only file all the same, so
// the end alone would not show whether it was made writable first.
class MoveWatchingDisk : public WindowsDisk {
 public:
  bool refuse = false;
  // Starts with all bits set, so that a move that never came through MoveByHandle fails the test:
  // the read-only and hidden bits would both be there, where hidden alone is expected.
  DWORD attributesAtMove = INVALID_FILE_ATTRIBUTES;

 protected:
  // Looks at the target before anything is moved, since after a successful move the name would
  // give the attributes of the new file instead.
  bool MoveByHandle(void* handle, const std::wstring& fullName) override {
    attributesAtMove = GetFileAttributesW(fullName.c_str());
    if (refuse) {
      // Leaves the error code where a failed system call would leave it, so that the refusal looks
      // real to the code that called.
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
    return WindowsDisk::MoveByHandle(handle, fullName);
  }
};

// One outcome of the move: whether it is refused, and what the target's name then holds, both
// contents and attributes.
struct ReadOnlyTargetCase : NamedCase {
  bool refused;
  const char* contentsAfter;
  uint16_t attributesAfter;  // of read-only and hidden
};

class ReadOnlyTargets : public WindowsDiskTest,
                        public ::testing::WithParamInterface<ReadOnlyTargetCase> {};

// Writable for the move alone, its other bits kept; read-only again where
// the move is refused.
TEST_P(ReadOnlyTargets, AreWritableWhenAnOpenFileMovesOverThem) {
  const ReadOnlyTargetCase& c = GetParam();
  std::string target = File("target.dat", "old");
  // The test uses this disk throughout in place of the fixture's, as only this one has the watched
  // move. The places are found on it too, because a place's folder is held open by the disk that
  // found it.
  MoveWatchingDisk watching;
  watching.refuse = c.refused;
  watching.SetAttributes(target, kReadOnly | kHidden, Links::kFollow);
  FileHandle file;
  const Place temporary = PlaceOn(watching, dir / "new.tmp");
  ASSERT_EQ(watching.CreatePrivate(temporary, &file), 0);
  size_t done;
  ASSERT_EQ(watching.Write(file, "piece", 5, &done), 0);
  // The error number is reduced to yes or no, so a refused move must report some failure and an
  // allowed one must report 0.
  EXPECT_EQ(watching.RenameOpen(file, temporary, PlaceOn(watching, target), nullptr) != 0,
            c.refused);
  watching.Close(file);
  // Hidden alone must be left at the moment of the move: read-only has been taken off, and the
  // other bit has not been lost with it. This holds in both cases, refused or not.
  EXPECT_EQ(watching.attributesAtMove & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(ReadFile(target), c.contentsAfter);
  // After a move the name belongs to the new file, which has neither bit. After a refusal the old
  // file must have its read-only bit back beside hidden.
  EXPECT_EQ(watching.ReadAttributes(target, Links::kFollow) & (kReadOnly | kHidden),
            c.attributesAfter);
  watching.SetAttributes(target, kArchive, Links::kFollow);
}

INSTANTIATE_TEST_SUITE_P(Windows, ReadOnlyTargets,
                         ::testing::Values(ReadOnlyTargetCase{{"Moved"}, false, "piece", 0},
                                           ReadOnlyTargetCase{
                                               {"Refused"}, true, "old", kReadOnly | kHidden}),
                         CaseName());

// Whatever its old name names by then.
TEST_F(WindowsDiskTest, AnOpenFileMovedAwayIsStillTheOneMoved) {
  if (UnderWine()) GTEST_SKIP() << "Wine moves an open file by the name it was opened with";
  std::string other = File("other.tmp", "theirs");
  std::string target = File("target.dat", "old");
  FileHandle file;
  const Place temporary = At(dir / "new.tmp");
  ASSERT_EQ(disk.CreatePrivate(temporary, &file), 0);
  size_t done;
  ASSERT_EQ(disk.Write(file, "piece", 5, &done), 0);
  // Someone moves it away and puts his own file under its name.
  ASSERT_TRUE(MoveFileExW(WideFromUtf8(dir / "new.tmp").c_str(),
                          WideFromUtf8(dir / "moved.tmp").c_str(), 0));
  // With flags of 0 neither move may replace a file. This one works only because the move before
  // it has freed the name new.tmp.
  ASSERT_TRUE(MoveFileExW(WideFromUtf8(other).c_str(), WideFromUtf8(dir / "new.tmp").c_str(), 0));
  // The name now leads to the other file, so a rename by name would move the wrong one. The handle
  // still stands for the file that was written.
  EXPECT_FALSE(disk.NameIsFile(temporary, file));
  EXPECT_EQ(disk.RenameOpen(file, temporary, At(target), nullptr), 0);
  EXPECT_TRUE(disk.NameIsFile(At(target), file));
  disk.Close(file);
  EXPECT_EQ(ReadFile(target), "piece");
  // The other file was left alone under the borrowed name, while moved.tmp is gone because that
  // was the file the handle moved.
  EXPECT_EQ(ReadFile(dir / "new.tmp"), "theirs");
  EXPECT_FALSE(FileExists(dir / "moved.tmp"));
}

TEST_F(WindowsDiskTest, AttributesOfAnOpenFile) {
  std::string path = File("a.dat");
  FileHandle file;
  ASSERT_EQ(disk.Open(path, OpenMode::kWriteOnly, Links::kFollow, &file), 0);
  disk.SetAttributesOf(file, kHidden | kArchive);
  EXPECT_EQ(disk.ReadAttributesOf(file) & kHidden, kHidden);
  // Writing alone still reads the file's time.
  EXPECT_TRUE(disk.ReadTime(file).known);
  disk.Close(file);
  // Read by name after closing, so the bit was set on the file itself and not just remembered with
  // the handle.
  EXPECT_EQ(disk.ReadAttributes(path, Links::kFollow) & kHidden, kHidden);
}

TEST_F(WindowsDiskTest, GuardedAttributesComeBack) {
  std::string path = File("a.dat");
  disk.SetAttributes(path, kReadOnly | kSystem, Links::kFollow);
  const FileHandle file = Opened(path);
  // The guard takes note of the attributes as they are now, so it must come before the change that
  // is to be undone.
  disk.GuardAttributesOf(file);
  disk.SetAttributes(path, kArchive, Links::kFollow);
  // Makes sure that the change took effect; otherwise the check after the restoring would pass
  // even if nothing had been restored.
  EXPECT_EQ(disk.ReadAttributes(path, Links::kFollow) & (kReadOnly | kSystem), 0);
  disk.RestoreGuardedAttributes();
  EXPECT_EQ(disk.ReadAttributes(path, Links::kFollow) & (kReadOnly | kSystem), kReadOnly | kSystem);
  disk.Close(file);
  disk.SetAttributes(path, kArchive, Links::kFollow);
}

TEST_F(WindowsDiskTest, PrivateFileIsNewOrRefused) {
  FileHandle file;
  ASSERT_EQ(disk.CreatePrivate(At(dir / "ZUPLAN.$$$"), &file), 0);
  size_t done = 0;
  EXPECT_EQ(disk.Write(file, "piece", 5, &done), 0);
  disk.Close(file);
  EXPECT_EQ(ReadFile(dir / "ZUPLAN.$$$"), "piece");
  // The name is taken by now, so the second call must fail, and the contents checked below show
  // that it did not empty the file first.
  EXPECT_EQ(disk.CreatePrivate(At(dir / "ZUPLAN.$$$"), &file), EEXIST);
  EXPECT_EQ(ReadFile(dir / "ZUPLAN.$$$"), "piece");
}

TEST_F(WindowsDiskTest, OwnFileOpensOnlyWithOneName) {
  std::string path = File("ZUPLAN.$$$", "left");
  FileHandle file;
  ASSERT_EQ(disk.OpenOwnFile(At(path), &file), 0);
  disk.Close(file);
  // A hard link gives the same file a second name, so anything written through one name would show
  // under the other. From here on the file is refused with EPERM, although it opened before.
  ASSERT_EQ(disk.Link(path, dir / "second.dat"), 0);
  EXPECT_EQ(disk.OpenOwnFile(At(path), &file), EPERM);
  EXPECT_EQ(disk.OpenOwnFile(At(dir / "none.dat"), &file), ENOENT);
  EXPECT_EQ(ReadFile(path), "left");
}

TEST_F(WindowsDiskTest, RegularFileOnlyRefusesFoldersAndDevices) {
  ASSERT_EQ(CreateDirectoryW(WideFromUtf8(dir / "folder").c_str(), nullptr), TRUE);
  FileHandle file;
  // In this mode a folder gives EINVAL, the same as a device, where opening it for reading and
  // writing gives EISDIR.
  EXPECT_EQ(disk.Open(dir / "folder", OpenMode::kReadOnlyRegularFile, Links::kFollow, &file),
            EINVAL);
  // Windows takes NUL as its null device in whatever folder the program runs, so an ordinary
  // opening would succeed. The refusal has to come from looking at what was opened.
  EXPECT_EQ(disk.Open("NUL", OpenMode::kReadOnlyRegularFile, Links::kFollow, &file), EINVAL);
  ASSERT_EQ(disk.Open(File("a.dat"), OpenMode::kReadOnlyRegularFile, Links::kFollow, &file), 0);
  disk.Close(file);
}

TEST(FileTimes, CountFrom1970BothWaysAlsoBeforeIt) {
  // The system counts units of 100 nanoseconds from the start of 1601; this is its count at the
  // start of 1970, which is 11644473600 seconds later.
  const uint64_t units1970 = 116444736000000000ULL;
  EXPECT_EQ(FileTimeFromSystem(units1970), (FileTime{true, 0, 0}));
  // One unit before 1970 is -100 nanoseconds, held as second -1 plus 999999900 nanoseconds: the
  // seconds round down and the nanoseconds stay positive. Fifteen units after it are 1500
  // nanoseconds.
  EXPECT_EQ(FileTimeFromSystem(units1970 - 1), (FileTime{true, -1, 999999900}));
  EXPECT_EQ(FileTimeFromSystem(units1970 + 15), (FileTime{true, 0, 1500}));
  // The count 0 is the system's earliest time, well before 1970, so the way there and back must
  // pass through negative seconds without wrapping round.
  for (uint64_t units : {units1970 - 1, units1970 + 15, 0ULL, 133000000001234567ULL}) {
    EXPECT_EQ(SystemFromFileTime(FileTimeFromSystem(units)), units);
  }
}

TEST_F(WindowsDiskTest, RenameReplacesAReadOnlyFileInOneStep) {
  std::string target = File("a.dat", "old");
  std::string source = File("ZUPLAN.$$$", "new");
  disk.SetAttributes(target, kReadOnly | kHidden, Links::kFollow);
  EXPECT_EQ(disk.Rename(source, target), 0);
  EXPECT_EQ(ReadFile(target), "new");
  EXPECT_FALSE(FileExists(source));
  disk.SetAttributes(target, kArchive, Links::kFollow);
}

TEST_F(WindowsDiskTest, RefusedRenameLeavesTheTargetAsItWas) {
  std::string target = File("a.dat", "old");
  disk.SetAttributes(target, kReadOnly, Links::kFollow);
  // The source does not exist, so the rename must fail, and by then the target may not have lost
  // its contents or its read-only bit.
  EXPECT_NE(disk.Rename(dir / "none.dat", target), 0);
  EXPECT_EQ(disk.ReadAttributes(target, Links::kFollow), kReadOnly | kArchive);
  EXPECT_EQ(ReadFile(target), "old");
  disk.SetAttributes(target, kArchive, Links::kFollow);
}

TEST_F(WindowsDiskTest, LinkNeverReplacesAndBothNamesAreOneFile) {
  std::string existing = File("a.dat", "one");
  std::string other = File("b.dat", "two");
  EXPECT_EQ(disk.Link(existing, other), EEXIST);
  EXPECT_EQ(ReadFile(other), "two");
  ASSERT_EQ(disk.Link(existing, dir / "c.dat"), 0);
  // All three files are held open together while they are compared, as the system promises a
  // file's identity only while it is open.
  const FileHandle one = Opened(existing), second = Opened(dir / "c.dat"), two = Opened(other);
  EXPECT_TRUE(disk.IdentityOf(one).SameFileAs(disk.IdentityOf(second)));
  EXPECT_FALSE(disk.IdentityOf(one).SameFileAs(disk.IdentityOf(two)));
  // A handle that is no file gives an identity marked as not existing, rather than one that might
  // match another.
  EXPECT_FALSE(disk.IdentityOf(-1).exists);
  for (FileHandle file : {one, second, two}) disk.Close(file);
}

// Names travel as UTF-8 and reach the system whole, beyond any code page.
TEST_F(WindowsDiskTest, NamesBeyondTheCodePagesAreTheSystemsOwn) {
  const std::string name =
      "a\xC3\xB1o-\xE6\x97\xA5\xE6\x9C\xAC-\xF0\x9F\x98\x80.dat";  // año-日本-😀
  FileHandle file;
  ASSERT_EQ(disk.Create(dir / name, Links::kDoNotFollow, &file), 0);
  disk.Close(file);
  WIN32_FIND_DATAW found;
  // The pattern makes the system itself give the name it stored, instead of echoing the one asked
  // for. The search can be closed at once, since the result is already copied into found.
  HANDLE search = FindFirstFileW(WideFromUtf8(dir / "a*.dat").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  FindClose(search);
  EXPECT_EQ(std::wstring(found.cFileName), L"a\u00F1o-\u65E5\u672C-\U0001F600.dat");
  EXPECT_EQ(disk.Remove(dir / name), 0);
}

TEST_F(WindowsDiskTest, CopyInsideTheSystemIsRefused) {
  // Starts at 1 so that the 0 expected below must have been written by CopyRange.
  size_t done = 1;
  int error = disk.CopyRange(0, 1, 10, &done);
  EXPECT_TRUE(CopyRefused(error));
  EXPECT_EQ(done, 0u);
}

struct SystemErrorCase {
  DWORD error;
  int number;
};

// GoogleTest finds this by the argument's type and uses it to describe a failed case; without it
// the report would show the raw bytes of the struct.
void PrintTo(const SystemErrorCase& c, std::ostream* out) {
  *out << "error " << c.error << " -> " << c.number;
}

class SystemErrors : public ::testing::TestWithParam<SystemErrorCase> {};

// The system's error codes give the PC's run-time numbers.
TEST_P(SystemErrors, AreThePcsRunTimeNumbers) {
  const SystemErrorCase& c = GetParam();
  // The system's code goes through errno on its way to the PC's number, as it does for a real
  // failed call. ERROR_DISK_FULL, for one, must come out as 101 when writing.
  EXPECT_EQ(RunTimeErrorNumber(ErrnoFromSystemError(c.error), FailedOperation::kWrite), c.number);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, SystemErrors,
    ::testing::Values(
        SystemErrorCase{ERROR_FILE_NOT_FOUND, 2}, SystemErrorCase{ERROR_PATH_NOT_FOUND, 2},
        SystemErrorCase{ERROR_DIRECTORY, 3}, SystemErrorCase{ERROR_TOO_MANY_OPEN_FILES, 4},
        SystemErrorCase{ERROR_ACCESS_DENIED, 5}, SystemErrorCase{ERROR_SHARING_VIOLATION, 5},
        SystemErrorCase{ERROR_LOCK_VIOLATION, 5}, SystemErrorCase{ERROR_INVALID_HANDLE, 6},
        SystemErrorCase{ERROR_DISK_FULL, 101}, SystemErrorCase{ERROR_HANDLE_DISK_FULL, 101},
        SystemErrorCase{ERROR_WRITE_PROTECT, 150}, SystemErrorCase{ERROR_CRC, 101},
        // A destination whose reader has gone.
        SystemErrorCase{ERROR_NO_DATA, 101}, SystemErrorCase{ERROR_BROKEN_PIPE, 101},
        SystemErrorCase{ERROR_PIPE_NOT_CONNECTED, 101}));

struct ReaderGoneCase {
  DWORD error;
  bool readerGone;
};

void PrintTo(const ReaderGoneCase& c, std::ostream* out) {
  *out << "error " << c.error << (c.readerGone ? ": reader gone" : ": another failure");
}

class ReaderGone : public ::testing::TestWithParam<ReaderGoneCase> {};

// Each way the system tells that a pipe's reader has gone is that, and no
// other failed write is.
TEST_P(ReaderGone, IsAPipeClosedAtItsOtherEnd) {
  const ReaderGoneCase& c = GetParam();
  // The question is put to the errno value and not to the run-time number, which could not answer
  // it: a full disk and a broken pipe both become 101 on writing.
  EXPECT_EQ(ReaderHasLeft(ErrnoFromSystemError(c.error)), c.readerGone);
}

INSTANTIATE_TEST_SUITE_P(Windows, ReaderGone,
                         ::testing::Values(ReaderGoneCase{ERROR_NO_DATA, true},
                                           ReaderGoneCase{ERROR_BROKEN_PIPE, true},
                                           ReaderGoneCase{ERROR_PIPE_NOT_CONNECTED, true},
                                           ReaderGoneCase{ERROR_DISK_FULL, false},
                                           ReaderGoneCase{ERROR_ACCESS_DENIED, false},
                                           ReaderGoneCase{ERROR_INVALID_HANDLE, false},
                                           ReaderGoneCase{ERROR_CRC, false}));

struct ErrorReasonCase : NamedCase {
  DWORD error;
  const char* reason;
};

class ErrorReasons : public ::testing::TestWithParam<ErrorReasonCase> {};

// A busy file is told as busy, whatever the operation met it; its run-time
// number stays that of access denied.
TEST_P(ErrorReasons, SayWhatStoodInTheWay) {
  const ErrorReasonCase& c = GetParam();
  // One errno value has to serve both checks: it keeps a busy file apart from a forbidden one in
  // the text, yet both give the same run-time number for all three operations.
  const int error = ErrnoFromSystemError(c.error);
  EXPECT_EQ(SystemErrorText(error), c.reason);
  for (FailedOperation operation :
       {FailedOperation::kOpen, FailedOperation::kRead, FailedOperation::kWrite}) {
    EXPECT_EQ(RunTimeErrorNumber(error, operation), kAccessDenied);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ErrorReasons,
    ::testing::Values(
        ErrorReasonCase{"SharingViolation", ERROR_SHARING_VIOLATION, "in use by another program"},
        ErrorReasonCase{"LockViolation", ERROR_LOCK_VIOLATION, "in use by another program"},
        ErrorReasonCase{"AccessDenied", ERROR_ACCESS_DENIED, "Permission denied"}),
    CaseName());

}  // namespace
