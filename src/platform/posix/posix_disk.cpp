#include "platform/posix/posix_disk.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/put_back_at_end.h"

#include "platform/posix/folder_writers.h"
#include "platform/posix/handle_name.h"
#include "platform/posix/held_file.h"
#include "platform/posix/trusted_settings.h"
#include "platform/posix/user_names.h"

namespace {

constexpr char kDosAttributeName[] = "user.DOSATTRIB";
constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr uint32_t kDosBits = kHidden | kSystem;
// Longer than any value Samba writes.
constexpr size_t kLongestDosValue = 512;

int StatusOf(const HeldFile& target, struct stat* info) {
  return ::fstat(target.fd, info) == 0 ? 0 : errno;
}

enum class DosForm { kAbsent, kText, kOther };

struct DosValue {
  DosForm form = DosForm::kAbsent;
  uint32_t bits = 0;  // every bit the text holds, those the program does not model too
  std::string bytes;  // the value as it stands
};

// The attribute in the text Samba and Wine keep: "0x" and hexadecimal
// digits, up to the end or a NUL (after which Samba keeps a binary copy).
// kOther for a value in any other form, which the program can neither read
// nor write.
DosValue ReadDosValue(const HeldFile& target) {
  char value[kLongestDosValue];
  ssize_t n = GetValue(target, kDosAttributeName, value, sizeof value);
  if (n < 0) return DosValue{errno == ERANGE ? DosForm::kOther : DosForm::kAbsent, 0, {}};
  const auto length = static_cast<size_t>(n);
  const void* nul = std::memchr(value, '\0', length);
  const size_t textLength =
      nul ? static_cast<size_t>(static_cast<const char*>(nul) - value) : length;
  if (textLength < 3 || textLength > 10 || value[0] != '0' ||
      (value[1] != 'x' && value[1] != 'X')) {
    return DosValue{DosForm::kOther, 0, {}};
  }
  uint32_t bits = 0;
  for (size_t i = 2; i < textLength; ++i) {
    char c = value[i];
    int digit = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
    if (digit < 0) return DosValue{DosForm::kOther, 0, {}};
    bits = bits << 4 | static_cast<uint32_t>(digit);
  }
  return DosValue{DosForm::kText, bits, std::string(value, length)};
}

// The values this run changed, as they were, so that a file whose bits
// are set back (an appended-to destination, archive-only meanwhile) gets
// the very bytes back, Samba's binary copy included.
struct ChangedValue {
  dev_t device;
  ino_t inode;
  DosValue before;
  std::string written;  // what this run left there; empty: removed
};
std::vector<ChangedValue> changedValues;

// The record of what the file's value was before this run changed it:
// the one kept while the value is still what this run left there, on the
// same file; else a new one of the value as it is now.
std::vector<ChangedValue>::iterator ChangeRecord(const struct stat& info, const DosValue& now) {
  auto changed = std::find_if(
      changedValues.begin(), changedValues.end(),
      [&](const ChangedValue& c) { return c.device == info.st_dev && c.inode == info.st_ino; });
  if (changed != changedValues.end() && changed->written != now.bytes) {
    changedValues.erase(changed);
    changed = changedValues.end();
  }
  if (changed == changedValues.end()) {
    changed = changedValues.insert(changed, ChangedValue{info.st_dev, info.st_ino, now, {}});
  }
  return changed;
}

// The bits in the text form, kept as what this run left there.
int WriteDosText(const HeldFile& target, uint32_t bits, std::string* written) {
  char text[16];
  int length = std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(bits));
  written->assign(text, static_cast<size_t>(length));
  return SetValue(target, kDosAttributeName, written->data(), written->size());
}

// Hidden and system as asked. A value whose hidden and system bits stay is
// not written at all, so that it stays byte for byte as it was (Samba's
// binary copy included). A changed one is written in the text form, with
// the bits the program does not model kept and the archive bit of the
// word; a value that would say no more than that the file is archived,
// which every regular file is, goes. A value set back to the bits it had
// before this run changed it gets its very bytes back.
int WriteDosBits(const HeldFile& target, const struct stat& info, uint16_t attributes) {
  const DosValue now = ReadDosValue(target);
  if (now.form == DosForm::kOther) return 0;
  if ((now.bits & kDosBits) == (attributes & kDosBits)) return 0;
  auto changed = ChangeRecord(info, now);
  const DosValue& before = changed->before;
  const uint32_t wanted =
      (now.bits & ~(kDosBits | kArchive)) | (attributes & (kDosBits | kArchive));
  if (before.form == DosForm::kText && (before.bits & kDosBits) == (attributes & kDosBits)) {
    int error = SetValue(target, kDosAttributeName, before.bytes.data(), before.bytes.size());
    changedValues.erase(changed);
    return error;
  }
  if ((wanted & ~uint32_t{kArchive}) == 0) {
    changed->written.clear();
    return RemoveValue(target, kDosAttributeName);
  }
  return WriteDosText(target, wanted, &changed->written);
}

uint16_t ReadAttributesAt(const HeldFile& target) {
  struct stat info;
  if (StatusOf(target, &info) != 0) return 0;
  uint16_t attributes = 0;
  if (S_ISDIR(info.st_mode)) attributes |= kDirectory;
  else if (S_ISREG(info.st_mode)) attributes |= kArchive;
  else if (S_ISLNK(info.st_mode)) return 0;
  if ((info.st_mode & kWriteBits) == 0) attributes |= kReadOnly;
  return attributes | static_cast<uint16_t>(ReadDosValue(target).bits & kDosBits);
}

// 0, or the first change the system refused.
int SetAttributesAt(const HeldFile& target, uint16_t attributes) {
  struct stat info;
  // A directory, a device or a pipe keeps its mode.
  if (StatusOf(target, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  const mode_t old = info.st_mode & 07777;
  mode_t mode = old;
  if (attributes & kReadOnly) mode &= ~kWriteBits;
  else if ((mode & kWriteBits) == 0) mode |= S_IWUSR;
  // The extended attribute is written while the file may be written: a
  // user may change only those of a file he may write.
  const bool becomesWritable = (old & kWriteBits) == 0 && (mode & kWriteBits) != 0;
  int error = becomesWritable ? ChangeMode(target, mode) : 0;
  const int valueError = WriteDosBits(target, info, attributes);
  if (!error) error = valueError;
  if (!becomesWritable && mode != old) {
    const int modeError = ChangeMode(target, mode);
    if (!error) error = modeError;
  }
  return error;
}

int OpenFlags(Links links) {
  return O_CLOEXEC | O_NOCTTY | (links == Links::kDoNotFollow ? O_NOFOLLOW : 0);
}

bool WriteRefused(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY;
}

void StopNonBlocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

int AccessFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::kWriteOnly: return O_WRONLY;
    case OpenMode::kReadOnly: return O_RDONLY;
    // A pipe or device is not waited for before it is refused.
    case OpenMode::kReadOnlyRegularFile: return O_RDONLY | O_NONBLOCK;
    case OpenMode::kAppending: return O_WRONLY | O_APPEND;
    default: return O_RDWR;
  }
}

// The file just opened for `mode`, as every opening gives it: never a
// folder; for kReadOnlyRegularFile a regular file alone, no longer
// without waiting.
int TakeOpened(int fd, OpenMode mode, FileHandle* file) {
  struct stat info;
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return EISDIR;
  }
  if (mode == OpenMode::kReadOnlyRegularFile) {
    if (!S_ISREG(info.st_mode)) {
      ::close(fd);
      return EINVAL;
    }
    StopNonBlocking(fd);
  }
  *file = fd;
  return 0;
}

// The guarded file, open for as long as its state may have to be put back,
// so that no rename or new file under its name can mislead the putting back.
struct GuardedFile {
  int fd = -1;
  mode_t mode = 0;
  bool valueKnown = false;   // false: the attribute is left as it is
  ssize_t valueLength = -1;  // -1: there was none
  char value[kLongestDosValue];
};
GuardedFile guarded;

// Runs in signal handlers too: system calls alone, on what was read before.
void PutBackGuardedFile(void*) {
  const int savedErrno = errno;
  // The attribute first, while the file may still be written.
  if (guarded.valueKnown) {
    if (guarded.valueLength >= 0) {
      ::fsetxattr(guarded.fd, kDosAttributeName, guarded.value,
                  static_cast<size_t>(guarded.valueLength), 0);
    } else {
      ::fremovexattr(guarded.fd, kDosAttributeName);
    }
  }
  ::fchmod(guarded.fd, guarded.mode);
  errno = savedErrno;
}

bool HasName(const std::string& names, const char* name) {
  for (size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
    if (std::strcmp(names.data() + at, name) == 0) return true;
  }
  return false;
}

// The extended attributes of the open file `from` (access lists among
// them) on `to`, and none of its own besides; what the user may not set is
// passed over.
void CopyExtendedAttributes(int from, int to) {
  const HeldFile source = Held(from);
  const HeldFile target = Held(to);
  const std::string wanted = ValueNames(source);
  const std::string present = ValueNames(target);
  for (size_t at = 0; at < present.size(); at += std::strlen(present.data() + at) + 1) {
    const char* name = present.data() + at;
    if (!HasName(wanted, name)) (void)RemoveValue(target, name);
  }
  std::string value;
  for (size_t at = 0; at < wanted.size(); at += std::strlen(wanted.data() + at) + 1) {
    const char* name = wanted.data() + at;
    if (ReadValue(source, name, &value) != 0) continue;
    (void)SetValue(target, name, value.data(), value.size());
  }
}

// What one system call moved (-1 and errno when it failed, with nothing
// moved), as the disk reports it.
int Moved(ssize_t n, size_t* done) {
  if (n < 0) {
    *done = 0;
    return errno;
  }
  *done = static_cast<size_t>(n);
  return 0;
}

}  // namespace

namespace {

// The named file, looked up once: found without being opened, so that a
// pipe gets no reader; -1 when it cannot be.
int Found(const std::string& name, Links links) {
  return ::open(name.c_str(), O_PATH | O_CLOEXEC | (links == Links::kDoNotFollow ? O_NOFOLLOW : 0));
}

}  // namespace

uint16_t PosixDisk::ReadAttributes(const std::string& name, Links links) {
  const int fd = Found(name, links);
  if (fd < 0) return 0;
  const uint16_t attributes = ReadAttributesAt(Held(fd));
  ::close(fd);
  return attributes;
}

void PosixDisk::SetAttributes(const std::string& name, uint16_t attributes, Links links) {
  const int fd = Found(name, links);
  if (fd < 0) return;
  (void)SetAttributesAt(Held(fd), attributes);  // a failure is silent
  ::close(fd);
}

uint16_t PosixDisk::ReadAttributesOf(FileHandle file) { return ReadAttributesAt(Held(file)); }

int PosixDisk::SetAttributesOf(FileHandle file, uint16_t attributes) {
  return SetAttributesAt(Held(file), attributes);
}

void PosixDisk::GuardAttributesOf(FileHandle file) {
  RestoreGuardedAttributes();
  // A handle of its own, on that very file: whatever happens to its names.
  int fd = ::fcntl(file, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return;
  }
  guarded.fd = fd;
  guarded.mode = info.st_mode & 07777;
  guarded.valueLength = ::fgetxattr(fd, kDosAttributeName, guarded.value, sizeof guarded.value);
  // A value too long to keep, or a file system without such attributes:
  // the attribute is left as it is.
  guarded.valueKnown = guarded.valueLength >= 0 || errno == ENODATA;
  PutBackAtEnd(PutBackGuardedFile, nullptr);
}

void PosixDisk::RestoreGuardedAttributes() {
  if (guarded.fd < 0) return;
  PutBackNow();
  ::close(guarded.fd);
  guarded.fd = -1;
}

int PosixDisk::Open(const std::string& name, OpenMode mode, Links links, FileHandle* file) {
  int fd = ::open(name.c_str(), OpenFlags(links) | AccessFlags(mode));
  if (fd < 0 && mode == OpenMode::kReadWriteOrReadOnly && WriteRefused(errno)) {
    fd = ::open(name.c_str(), OpenFlags(links) | O_RDONLY);
  }
  if (fd < 0) return errno;
  return TakeOpened(fd, mode, file);
}

int PosixDisk::Create(const std::string& name, Links links, FileHandle* file) {
  int fd = ::open(name.c_str(), OpenFlags(links) | O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return errno;
  return TakeOpened(fd, OpenMode::kWriteOnly, file);
}

int PosixDisk::CreatePrivate(const Place& place, FileHandle* file) {
  // O_EXCL follows no link: a name that is taken in any way is refused.
  int fd = ::openat(place.folder, place.name.c_str(),
                    O_CLOEXEC | O_NOCTTY | O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return errno;
  *file = fd;
  return 0;
}

int PosixDisk::OpenOwnFile(const Place& place, FileHandle* file) {
  // Judged by the open descriptor, never by the name before: the name may
  // change hands in between. Not waiting: a pipe nobody reads fails here.
  int fd = ::openat(place.folder, place.name.c_str(),
                    O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK | O_RDWR);
  if (fd < 0) return errno;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
      info.st_nlink != 1) {
    ::close(fd);
    return EPERM;
  }
  StopNonBlocking(fd);
  *file = fd;
  return 0;
}

int PosixDisk::Read(FileHandle file, void* buffer, size_t count, size_t* done) {
  return Moved(::read(file, buffer, count), done);
}

int PosixDisk::Write(FileHandle file, const void* buffer, size_t count, size_t* done) {
  return Moved(::write(file, buffer, count), done);
}

namespace {

bool CharacterDevice(FileHandle file) {
  struct stat info;
  return ::fstat(file, &info) == 0 && S_ISCHR(info.st_mode);
}

}  // namespace

int PosixDisk::CopyRange(FileHandle source, FileHandle destination, size_t count, size_t* done) {
  const ssize_t n = ::copy_file_range(source, nullptr, destination, nullptr, count, 0);
  if (n >= 0 || errno != EINVAL) return Moved(n, done);
  // A device (/dev/null) takes no copy between files, but the system still
  // hands it the source's pages without passing them through a buffer.
  if (!CharacterDevice(destination)) {
    *done = 0;
    return EINVAL;
  }
  return Moved(::sendfile(destination, source, nullptr, count), done);
}

int PosixDisk::Seek(FileHandle file, int64_t position) {
  return ::lseek(file, position, SEEK_SET) < 0 ? errno : 0;
}

int PosixDisk::Position(FileHandle file, int64_t* position) {
  off_t here = ::lseek(file, 0, SEEK_CUR);
  if (here < 0) return errno;
  *position = here;
  return 0;
}

int PosixDisk::Size(FileHandle file, int64_t* size) {
  struct stat info;
  if (::fstat(file, &info) != 0) return errno;
  if (S_ISREG(info.st_mode)) {
    *size = info.st_size;
    return 0;
  }
  // A block device tells its size by seeking to its end.
  off_t here = ::lseek(file, 0, SEEK_CUR);
  off_t end = here < 0 ? -1 : ::lseek(file, 0, SEEK_END);
  if (end < 0 || ::lseek(file, here, SEEK_SET) < 0) return errno;
  *size = end;
  return 0;
}

int PosixDisk::Truncate(FileHandle file) {
  struct stat info;
  if (::fstat(file, &info) != 0) return errno;
  if (!S_ISREG(info.st_mode)) return 0;  // a device or pipe has no end to move
  off_t here = ::lseek(file, 0, SEEK_CUR);
  if (here < 0) return errno;
  // A file that ends here already is not cut: on XFS a cut, even to the
  // file's own size, writes all its pages out at once.
  if (here == info.st_size) return 0;
  return ::ftruncate(file, here) == 0 ? 0 : errno;
}

void PosixDisk::ReserveRoom(FileHandle file, int64_t position, int64_t count) {
  // The job sets room aside only up to where the piece ends: a job that
  // ends early leaves one stretch of it unused at most.
  (void)::fallocate(file, FALLOC_FL_KEEP_SIZE, position, count);
}

bool PosixDisk::HeldInMemory(FileHandle file) {
  struct statfs info;
  if (::fstatfs(file, &info) != 0) return false;
  return info.f_type == TMPFS_MAGIC || info.f_type == RAMFS_MAGIC;
}

int64_t PosixDisk::PageSize() {
  long size = ::sysconf(_SC_PAGESIZE);
  return size > 0 ? size : 4096;
}

bool PosixDisk::SharesBlocks(FileHandle file) {
  struct statfs info;
  if (::fstatfs(file, &info) != 0) return false;
  return info.f_type == XFS_SUPER_MAGIC || info.f_type == BTRFS_SUPER_MAGIC;
}

bool PosixDisk::IsStandardOutput(FileHandle file) {
  struct stat info, output;
  // A pipe is one inode of its own, so this tells the same pipe too.
  return ::fstat(file, &info) == 0 && ::fstat(STDOUT_FILENO, &output) == 0 &&
         info.st_dev == output.st_dev && info.st_ino == output.st_ino;
}

bool PosixDisk::IsDevice(FileHandle file) {
  struct stat info;
  return ::fstat(file, &info) == 0 && (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode));
}

int PosixDisk::NextData(FileHandle file, int64_t from, int64_t* data) {
  off_t found = ::lseek(file, from, SEEK_DATA);
  if (found < 0) return errno;
  *data = found;
  return 0;
}

int PosixDisk::NextHole(FileHandle file, int64_t from, int64_t* hole) {
  off_t found = ::lseek(file, from, SEEK_HOLE);
  if (found < 0) return errno;
  *hole = found;
  return 0;
}

bool PosixDisk::MayHoldHoles(FileHandle file) {
  struct stat info;
  if (::fstat(file, &info) != 0) return true;
  // st_blocks counts 512-byte units on every system that has it.
  return static_cast<int64_t>(info.st_blocks) * 512 < static_cast<int64_t>(info.st_size);
}

int PosixDisk::ExtendTo(FileHandle file, int64_t size) {
  // ftruncate refuses a pipe or a device with EINVAL.
  return ::ftruncate(file, size) == 0 ? 0 : errno;
}

int PosixDisk::Sync(FileHandle file) { return ::fsync(file) == 0 ? 0 : errno; }

int PosixDisk::Close(FileHandle file) {
  // After EINTR the descriptor is gone all the same on Linux.
  return ::close(file) == 0 || errno == EINTR ? 0 : errno;
}

int PosixDisk::Remove(const std::string& name) { return ::unlink(name.c_str()) == 0 ? 0 : errno; }

int PosixDisk::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int PosixDisk::Link(const std::string& existing, const std::string& newName) {
  return ::link(existing.c_str(), newName.c_str()) == 0 ? 0 : errno;
}

FileTime PosixDisk::ReadTime(FileHandle file) {
  struct stat info;
  if (::fstat(file, &info) != 0) return {};
  return FileTime{true, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

int PosixDisk::SetTimeOf(FileHandle file, const FileTime& time) {
  if (!time.known) return 0;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;  // the access time stays
  times[1].tv_sec = static_cast<time_t>(time.seconds);
  times[1].tv_nsec = static_cast<long>(time.nanoseconds);
  return ::futimens(file, times) == 0 ? 0 : errno;
}

namespace {

FileIdentity IdentityFrom(const struct stat& info) {
  return FileIdentity{true, static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

}  // namespace

FileIdentity PosixDisk::IdentityOf(FileHandle file) {
  struct stat info;
  return ::fstat(file, &info) == 0 ? IdentityFrom(info) : FileIdentity{};
}

void PosixDisk::CopyPermissions(FileHandle from, FileHandle to) {
  struct stat info;
  if (::fstat(from, &info) != 0) return;  // the file stays its owner's alone
  // The owner first: changing it clears the set-user and set-group bits.
  if (::fchown(to, info.st_uid, info.st_gid) != 0) {
    // Not allowed to give the file away: it stays the user's own.
  }
  CopyExtendedAttributes(from, to);
  // Last, so that the mode is the source's even where an access list set it.
  ::fchmod(to, info.st_mode & 07777);
}

// ---- Files that another user cannot turn against the job ----

FolderJudgement PosixDisk::JudgeFolder(FileHandle folder) { return ::JudgeFolder(folder); }

int PosixDisk::Duplicate(FileHandle file, FileHandle* copy) {
  int fd = ::fcntl(file, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return errno;
  *copy = fd;
  return 0;
}

// ---- Names looked up once ----

int PosixDisk::FindPlace(const std::string& path, Place* place) {
  const std::string_view whole = path;
  const size_t slash = whole.find_last_of('/');
  std::string_view folder = slash == std::string_view::npos ? "."
                            : slash == 0                    ? "/"
                                                            : whole.substr(0, slash);
  std::string_view name = slash == std::string_view::npos ? whole : whole.substr(slash + 1);
  // A path that ends in a separator names a folder: the place is that
  // folder itself, which no file open then takes.
  if (name.empty()) {
    folder = whole;
    name = ".";
  }
  // Searching the folder is all it takes, not reading it.
  int fd = ::open(std::string(folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  place->folder = fd;
  place->name.assign(name.data(), name.size());
  return 0;
}

namespace {

// Opens the file at the place with `flags`. A symbolic link is followed
// only when its owner could have put a file under its name anyway: the
// user, the administrator or the folder's owner. The link itself is held
// while it is judged, and what it says is read from it: the name is looked
// up once.
int OpenFollowingOwnLinks(const Place& place, int flags, int* opened) {
  // The mode counts only for a file made new.
  int fd = ::openat(place.folder, place.name.c_str(), flags | O_NOFOLLOW, 0666);
  int link = -1;
  if (fd >= 0) {
    struct stat info;
    // O_PATH opens a link itself.
    if (!(flags & O_PATH) || (::fstat(fd, &info) == 0 && !S_ISLNK(info.st_mode))) {
      *opened = fd;
      return 0;
    }
    link = fd;
  } else if (errno != ELOOP) {
    return errno;
  } else {
    link = ::openat(place.folder, place.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (link < 0) return errno;
  }
  struct stat linkInfo, folderInfo;
  if (::fstat(link, &linkInfo) != 0 || ::fstat(place.folder, &folderInfo) != 0) {
    ::close(link);
    return ELOOP;
  }
  if (!S_ISLNK(linkInfo.st_mode)) {
    // No link any more: the file that holds the name now is taken, through
    // the handle that found it.
    if (flags & O_PATH) {
      *opened = link;
      return 0;
    }
    fd = ::open(HandleName(link).c_str(), flags & ~(O_CREAT | O_EXCL));
    const int error = fd < 0 ? errno : 0;
    ::close(link);
    if (fd < 0) return error;
    *opened = fd;
    return 0;
  }
  if (linkInfo.st_uid != ::geteuid() && linkInfo.st_uid != 0 &&
      linkInfo.st_uid != folderInfo.st_uid) {
    ::close(link);
    return kLinkOfAnotherUser;
  }
  std::vector<char> target(static_cast<size_t>(linkInfo.st_size > 0 ? linkInfo.st_size : 255) + 2);
  ssize_t length = ::readlinkat(link, "", target.data(), target.size() - 1);
  ::close(link);
  if (length < 0) return errno;
  if (static_cast<size_t>(length) >= target.size() - 1) return ENAMETOOLONG;
  target[static_cast<size_t>(length)] = '\0';
  fd = ::openat(place.folder, target.data(), flags, 0666);
  if (fd < 0) return errno;
  *opened = fd;
  return 0;
}

}  // namespace

int PosixDisk::OpenAt(const Place& place, OpenMode mode, FileHandle* file) {
  const int flags = O_CLOEXEC | O_NOCTTY | AccessFlags(mode);
  int fd = -1;
  int error = OpenFollowingOwnLinks(place, flags, &fd);
  if (error != 0 && mode == OpenMode::kReadWriteOrReadOnly && WriteRefused(error)) {
    error = OpenFollowingOwnLinks(place, O_CLOEXEC | O_NOCTTY | O_RDONLY, &fd);
  }
  if (error != 0) return error;
  return TakeOpened(fd, mode, file);
}

int PosixDisk::FindAt(const Place& place, FileHandle* found) {
  return OpenFollowingOwnLinks(place, O_PATH | O_CLOEXEC, found);
}

int PosixDisk::Reopen(FileHandle file, const Place& place, OpenMode mode, FileHandle* again) {
  const int flags = O_CLOEXEC | O_NOCTTY | AccessFlags(mode);
  // Through the handle itself: its name under /proc leads to that very file.
  int fd = ::open(HandleName(file).c_str(), flags);
  // The handle holds its file: its name under /proc is missing only where
  // there is no /proc. Then by the name again, never creating, never
  // emptying, never waiting, and the file checked before anything is done
  // with it.
  if (fd < 0 && errno == ENOENT) {
    fd = ::openat(place.folder, place.name.c_str(), flags | O_NONBLOCK);
    if (fd >= 0) StopNonBlocking(fd);
  }
  if (fd < 0) return errno;
  if (!IdentityOf(fd).SameFileAs(IdentityOf(file))) {
    ::close(fd);
    return kNotTheSameFile;
  }
  return TakeOpened(fd, mode, again);
}

int PosixDisk::CreateAt(const Place& place, FileHandle* file) {
  int fd = -1;
  if (int error =
          OpenFollowingOwnLinks(place, O_CLOEXEC | O_NOCTTY | O_WRONLY | O_CREAT | O_TRUNC, &fd)) {
    return error;
  }
  return TakeOpened(fd, OpenMode::kWriteOnly, file);
}

PlaceFacts PosixDisk::Examine(const Place& place) {
  struct stat info;
  PlaceFacts facts;
  if (::fstatat(place.folder, place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return facts;
  using Kind = PlaceFacts::Kind;
  facts.kind = S_ISREG(info.st_mode)                              ? Kind::kRegular
               : S_ISLNK(info.st_mode)                            ? Kind::kLink
               : S_ISDIR(info.st_mode)                            ? Kind::kFolder
               : S_ISFIFO(info.st_mode)                           ? Kind::kPipe
               : (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) ? Kind::kDevice
                                                                  : Kind::kOther;
  facts.othersOwn = info.st_uid != ::geteuid();
  facts.owner = UserShown(info.st_uid);
  facts.names = static_cast<int>(info.st_nlink);
  facts.identity = IdentityFrom(info);
  return facts;
}

bool PosixDisk::NameIsFile(const Place& place, FileHandle file) {
  struct stat named, open;
  return ::fstatat(place.folder, place.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(file, &open) == 0 && S_ISREG(named.st_mode) && named.st_dev == open.st_dev &&
         named.st_ino == open.st_ino && named.st_nlink == 1;
}

int PosixDisk::RenameOpen(FileHandle, const Place& from, const Place& to, FileHandle*) {
  // The system moves names only: the caller checks just before that the
  // name is still the open file's.
  return ::renameat(from.folder, from.name.c_str(), to.folder, to.name.c_str()) == 0 ? 0 : errno;
}

int PosixDisk::LinkOpen(FileHandle file, const Place& place) {
  // Through the handle's name under /proc, which leads to that very file.
  return ::linkat(AT_FDCWD, HandleName(file).c_str(), place.folder, place.name.c_str(),
                  AT_SYMLINK_FOLLOW) == 0
             ? 0
             : errno;
}

int PosixDisk::RemoveOpen(FileHandle, const Place& place) {
  return ::unlinkat(place.folder, place.name.c_str(), 0) == 0 ? 0 : errno;
}

void PosixDisk::MakePrivate(FileHandle file) {
  // The user's own again (the owner first: it clears the set-user bits),
  // with no access list that lets anyone else in.
  (void)!::fchown(file, ::geteuid(), ::getegid());
  ::fremovexattr(file, kAccessListName);
  ::fchmod(file, 0600);
}

bool CopyRefused(int error) {
  switch (error) {
    case EXDEV:       // another file system
    case EINVAL:      // ranges of one file that overlap, or no regular file
    case ENOSYS:      // a kernel without the call
    case EOPNOTSUPP:  // a file system without it
    case EBADF:       // a descriptor the call does not take (one opened to append)
    case EPERM:       // a sandbox that filters the call
      return true;
    default: return false;
  }
}

void StartDisk() {
  static PosixDisk disk;
  UseDisk(&disk);
}

// ---- A settings file of the user's own ----

int PosixDisk::OpenSettingsFile(const std::string& name, FileHandle* file, std::string* why) {
  int fd = -1;
  if (int error = OpenTrustedSettingsFile(name, &fd, why)) return error;
  return TakeOpened(fd, OpenMode::kReadOnlyRegularFile, file);
}
