#include "platform/posix/posix_disk.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr char kDosAttributeName[] = "user.DOSATTRIB";
constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

int Examine(const std::string& name, Links links, struct stat* info) {
  int result = links == Links::kFollow ? ::stat(name.c_str(), info) : ::lstat(name.c_str(), info);
  return result == 0 ? 0 : errno;
}

enum class DosAttribute { kAbsent, kText, kOther };

// The attribute in the text Samba and Wine keep ("0x" and hexadecimal
// digits), its hidden and system bits in `bits`; kOther for a value in any
// other form, which the program can neither read nor write.
DosAttribute ReadDosAttribute(const std::string& name, Links links, uint16_t* bits) {
  *bits = 0;
  char text[32];
  ssize_t n = links == Links::kFollow
                  ? ::getxattr(name.c_str(), kDosAttributeName, text, sizeof text - 1)
                  : ::lgetxattr(name.c_str(), kDosAttributeName, text, sizeof text - 1);
  if (n < 0) return errno == ERANGE ? DosAttribute::kOther : DosAttribute::kAbsent;
  text[n] = '\0';
  if (n < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return DosAttribute::kOther;
  char* end;
  unsigned long value = std::strtoul(text + 2, &end, 16);
  if (end == text + 2) return DosAttribute::kOther;
  *bits = static_cast<uint16_t>(value & (kHidden | kSystem));
  return DosAttribute::kText;
}

uint16_t ReadDosBits(const std::string& name, Links links) {
  uint16_t bits;
  ReadDosAttribute(name, links, &bits);
  return bits;
}

void WriteDosBits(const std::string& name, uint16_t attributes, Links links) {
  uint16_t bits;
  // A value in another form (a newer Samba's binary one) is left as it is.
  if (ReadDosAttribute(name, links, &bits) == DosAttribute::kOther) return;
  uint16_t kept = attributes & (kHidden | kSystem | kArchive);
  if ((attributes & (kHidden | kSystem)) == 0) {
    if (links == Links::kFollow) ::removexattr(name.c_str(), kDosAttributeName);
    else ::lremovexattr(name.c_str(), kDosAttributeName);
    return;
  }
  char text[16];
  int length = std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(kept));
  if (links == Links::kFollow) ::setxattr(name.c_str(), kDosAttributeName, text, length, 0);
  else ::lsetxattr(name.c_str(), kDosAttributeName, text, length, 0);
}

int OpenFlags(Links links) { return O_CLOEXEC | (links == Links::kDoNotFollow ? O_NOFOLLOW : 0); }

bool WriteRefused(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY;
}

}  // namespace

uint16_t PosixDisk::ReadAttributes(const std::string& name, Links links) {
  struct stat info;
  if (Examine(name, links, &info) != 0) return 0;
  uint16_t attributes = 0;
  if (S_ISDIR(info.st_mode)) attributes |= kDirectory;
  else if (S_ISREG(info.st_mode)) attributes |= kArchive;
  else if (S_ISLNK(info.st_mode)) return 0;
  if ((info.st_mode & kWriteBits) == 0) attributes |= kReadOnly;
  return attributes | ReadDosBits(name, links);
}

void PosixDisk::SetAttributes(const std::string& name, uint16_t attributes, Links links) {
  struct stat info;
  if (Examine(name, links, &info) != 0 || S_ISLNK(info.st_mode)) return;
  mode_t mode = info.st_mode & 07777;
  if (attributes & kReadOnly) mode &= ~kWriteBits;
  else if ((mode & kWriteBits) == 0) mode |= S_IWUSR;
  if (mode != (info.st_mode & 07777)) {
    ::fchmodat(AT_FDCWD, name.c_str(), mode,
               links == Links::kFollow ? 0 : AT_SYMLINK_NOFOLLOW);
  }
  WriteDosBits(name, attributes, links);
}

int PosixDisk::Open(const std::string& name, OpenMode mode, Links links, FileHandle* file) {
  int flags = OpenFlags(links) | (mode == OpenMode::kReadOnly ? O_RDONLY : O_RDWR);
  int fd = ::open(name.c_str(), flags);
  if (fd < 0 && mode == OpenMode::kReadWriteOrReadOnly && WriteRefused(errno)) {
    fd = ::open(name.c_str(), OpenFlags(links) | O_RDONLY);
  }
  if (fd < 0) return errno;
  struct stat info;
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return EISDIR;
  }
  *file = fd;
  return 0;
}

int PosixDisk::Create(const std::string& name, Links links, FileHandle* file) {
  int fd = ::open(name.c_str(), OpenFlags(links) | O_RDWR | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return errno;
  *file = fd;
  return 0;
}

int PosixDisk::Read(FileHandle file, void* buffer, size_t count, size_t* done) {
  *done = 0;
  while (*done < count) {
    ssize_t n = ::read(file, static_cast<char*>(buffer) + *done, count - *done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    *done += static_cast<size_t>(n);
  }
  return 0;
}

int PosixDisk::Write(FileHandle file, const void* buffer, size_t count, size_t* done) {
  *done = 0;
  while (*done < count) {
    ssize_t n = ::write(file, static_cast<const char*>(buffer) + *done, count - *done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    *done += static_cast<size_t>(n);
  }
  return 0;
}

int PosixDisk::CopyRange(FileHandle source, FileHandle destination, size_t count,
                         size_t* done) {
  *done = 0;
  while (*done < count) {
    ssize_t n = ::copy_file_range(source, nullptr, destination, nullptr, count - *done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    *done += static_cast<size_t>(n);
  }
  return 0;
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
  if (here < 0 || ::ftruncate(file, here) != 0) return errno;
  return 0;
}

void PosixDisk::ReserveRoom(FileHandle file, int64_t position, int64_t count) {
  // Room beyond the end that stays unused is given back when the file is
  // cut at its end.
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

void PosixDisk::SetTime(const std::string& name, const FileTime& time) {
  if (!time.known) return;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;  // the access time stays
  times[1].tv_sec = static_cast<time_t>(time.seconds);
  times[1].tv_nsec = static_cast<long>(time.nanoseconds);
  ::utimensat(AT_FDCWD, name.c_str(), times, 0);
}

FileIdentity PosixDisk::Identify(const std::string& name) {
  struct stat info;
  if (::stat(name.c_str(), &info) != 0) return {};
  return FileIdentity{true, static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

void PosixDisk::CopyPermissions(FileHandle from, FileHandle to) {
  struct stat info;
  if (::fstat(from, &info) != 0) return;
  // The owner first: changing it clears the set-user and set-group bits.
  if (::fchown(to, info.st_uid, info.st_gid) != 0) {
    // Not allowed to give the file away: it stays the user's own.
  }
  ::fchmod(to, info.st_mode & 07777);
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
    default:
      return false;
  }
}

void StartDisk() {
  static PosixDisk disk;
  UseDisk(&disk);
}
