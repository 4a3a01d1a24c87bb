#include "platform/windows/windows_disk.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "platform/windows/standard_output.h"
#include "platform/windows/system_errors.h"
#include "platform/windows/wide_text.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The attribute bits the PC has, which the system keeps in the same places.
constexpr DWORD kPcAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY |
                                FILE_ATTRIBUTE_ARCHIVE;
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
// From 1601-01-01 to 1970-01-01 in 100 ns units.
constexpr int64_t kUnitsTo1970 = 116444736000000000LL;
constexpr int64_t kUnitsPerSecond = 10000000LL;
// One call moves at most this much; a block is far smaller.
constexpr size_t kMostPerCall = 1u << 30;

DWORD ReadAttributeWord(const std::wstring& name, Links links) {
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return INVALID_FILE_ATTRIBUTES;
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return attributes;
  // A link: its own attributes, or, followed, those of the file it leads to.
  if (links == Links::kDoNotFollow) return INVALID_FILE_ATTRIBUTES;
  HANDLE file = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return INVALID_FILE_ATTRIBUTES;
  BY_HANDLE_FILE_INFORMATION info;
  BOOL known = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  return known ? info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

// An access refused for writing leaves reading to try.
bool WriteRefused(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT ||
         error == ERROR_SHARING_VIOLATION;
}

}  // namespace

FileTime FileTimeFromSystem(uint64_t units) {
  int64_t since1970 = static_cast<int64_t>(units) - kUnitsTo1970;
  int64_t seconds = since1970 / kUnitsPerSecond;
  int64_t rest = since1970 % kUnitsPerSecond;
  if (rest < 0) {
    rest += kUnitsPerSecond;
    --seconds;
  }
  return FileTime{true, seconds, rest * 100};
}

uint64_t SystemFromFileTime(const FileTime& time) {
  return static_cast<uint64_t>(time.seconds * kUnitsPerSecond + time.nanoseconds / 100 +
                               kUnitsTo1970);
}

void* WindowsDisk::HandleOf(FileHandle file) const {
  if (file < 0 || static_cast<size_t>(file) >= handles_.size()) return nullptr;
  return handles_[static_cast<size_t>(file)];
}

FileHandle WindowsDisk::Keep(void* handle) {
  for (size_t i = 0; i < handles_.size(); ++i) {
    if (handles_[i] == nullptr) {
      handles_[i] = handle;
      return static_cast<FileHandle>(i);
    }
  }
  handles_.push_back(handle);
  return static_cast<FileHandle>(handles_.size() - 1);
}

uint16_t WindowsDisk::ReadAttributes(const std::string& name, Links links) {
  DWORD attributes = ReadAttributeWord(WideFromUtf8(name), links);
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  return static_cast<uint16_t>(attributes & kPcAttributes);
}

void WindowsDisk::SetAttributes(const std::string& name, uint16_t attributes, Links links) {
  std::wstring wide = WideFromUtf8(name);
  DWORD current = GetFileAttributesW(wide.c_str());
  if (current == INVALID_FILE_ATTRIBUTES) return;
  // The link itself is never changed in place of what it leads to.
  if ((current & FILE_ATTRIBUTE_REPARSE_POINT) && links == Links::kDoNotFollow) return;
  DWORD wanted = attributes & kSettableAttributes;
  // The system's own settable bits, which the PC did not have, stay.
  DWORD kept = current & (FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE |
                          FILE_ATTRIBUTE_TEMPORARY);
  DWORD word = wanted | kept;
  SetFileAttributesW(wide.c_str(), word == 0 ? FILE_ATTRIBUTE_NORMAL : word);
}

int WindowsDisk::OpenHandle(const std::string& name, unsigned long access,
                            unsigned long disposition, Links links, FileHandle* file,
                            unsigned long* systemError) {
  *systemError = ERROR_SUCCESS;
  std::wstring wide = WideFromUtf8(name);
  DWORD flags = FILE_ATTRIBUTE_NORMAL;
  if (links == Links::kDoNotFollow) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE handle = CreateFileW(wide.c_str(), access, kShareAll, nullptr, disposition, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *systemError = GetLastError();
    // A folder cannot be opened as a file at all.
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (*systemError == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return EISDIR;
    }
    return ErrnoFromSystemError(*systemError);
  }
  if (links == Links::kDoNotFollow) {
    // Opened as the link itself: a link is refused, as a name that must
    // not be followed.
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      CloseHandle(handle);
      return ELOOP;
    }
  }
  *file = Keep(handle);
  return 0;
}

int WindowsDisk::Open(const std::string& name, OpenMode mode, Links links, FileHandle* file) {
  DWORD access = mode == OpenMode::kReadOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  unsigned long systemError;
  int error = OpenHandle(name, access, OPEN_EXISTING, links, file, &systemError);
  if (error != 0 && error != EISDIR && mode == OpenMode::kReadWriteOrReadOnly &&
      WriteRefused(systemError)) {
    error = OpenHandle(name, GENERIC_READ, OPEN_EXISTING, links, file, &systemError);
  }
  if (error == 0 && mode == OpenMode::kReadWrite) NoteFileOpenedForWriting(HandleOf(*file));
  return error;
}

int WindowsDisk::Create(const std::string& name, Links links, FileHandle* file) {
  unsigned long systemError;
  int error = OpenHandle(name, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS, links, file, &systemError);
  if (error == 0) NoteFileOpenedForWriting(HandleOf(*file));
  return error;
}

int WindowsDisk::Read(FileHandle file, void* buffer, size_t count, size_t* done) {
  *done = 0;
  HANDLE handle = HandleOf(file);
  if (!handle) return EBADF;
  while (*done < count) {
    DWORD n = 0;
    DWORD asked = static_cast<DWORD>(std::min(count - *done, kMostPerCall));
    if (!ReadFile(handle, static_cast<char*>(buffer) + *done, asked, &n, nullptr)) {
      DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) break;
      return ErrnoFromSystemError(error);
    }
    if (n == 0) break;
    *done += n;
  }
  return 0;
}

int WindowsDisk::Write(FileHandle file, const void* buffer, size_t count, size_t* done) {
  *done = 0;
  HANDLE handle = HandleOf(file);
  if (!handle) return EBADF;
  while (*done < count) {
    DWORD n = 0;
    DWORD asked = static_cast<DWORD>(std::min(count - *done, kMostPerCall));
    if (!WriteFile(handle, static_cast<const char*>(buffer) + *done, asked, &n, nullptr)) {
      return LastErrno();
    }
    if (n == 0) break;
    *done += n;
  }
  return 0;
}

// The system has no call that copies a range between two open files inside
// itself (CopyFileEx copies whole files by name): the piece goes through the
// buffer.
int WindowsDisk::CopyRange(FileHandle, FileHandle, size_t, size_t* done) {
  *done = 0;
  return ENOSYS;
}

int WindowsDisk::Seek(FileHandle file, int64_t position) {
  HANDLE handle = HandleOf(file);
  if (!handle) return EBADF;
  LARGE_INTEGER to;
  to.QuadPart = position;
  return SetFilePointerEx(handle, to, nullptr, FILE_BEGIN) ? 0 : LastErrno();
}

int WindowsDisk::Size(FileHandle file, int64_t* size) {
  HANDLE handle = HandleOf(file);
  if (!handle) return EBADF;
  LARGE_INTEGER length;
  if (!GetFileSizeEx(handle, &length)) return LastErrno();
  *size = length.QuadPart;
  return 0;
}

int WindowsDisk::Truncate(FileHandle file) {
  HANDLE handle = HandleOf(file);
  if (!handle) return EBADF;
  // A device or pipe has no end to move.
  if (GetFileType(handle) != FILE_TYPE_DISK) return 0;
  return SetEndOfFile(handle) ? 0 : LastErrno();
}

int WindowsDisk::Sync(FileHandle file) {
  HANDLE handle = HandleOf(file);
  if (!handle) return EBADF;
  if (GetFileType(handle) != FILE_TYPE_DISK) return 0;
  return FlushFileBuffers(handle) ? 0 : LastErrno();
}

int WindowsDisk::Close(FileHandle file) {
  HANDLE handle = HandleOf(file);
  if (!handle) return EBADF;
  handles_[static_cast<size_t>(file)] = nullptr;
  return CloseHandle(handle) ? 0 : LastErrno();
}

int WindowsDisk::Remove(const std::string& name) {
  return DeleteFileW(WideFromUtf8(name).c_str()) ? 0 : LastErrno();
}

int WindowsDisk::Rename(const std::string& from, const std::string& to) {
  std::wstring source = WideFromUtf8(from);
  std::wstring target = WideFromUtf8(to);
  // The system refuses to replace a read-only file; the caller gives the
  // new file its attributes afterwards, and a refused move leaves the old
  // one as it was.
  DWORD targetAttributes = GetFileAttributesW(target.c_str());
  bool readOnlyTarget = targetAttributes != INVALID_FILE_ATTRIBUTES &&
                        (targetAttributes & FILE_ATTRIBUTE_READONLY) &&
                        !(targetAttributes & FILE_ATTRIBUTE_DIRECTORY);
  if (readOnlyTarget) SetFileAttributesW(target.c_str(), targetAttributes & ~FILE_ATTRIBUTE_READONLY);
  if (MoveFileExW(source.c_str(), target.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return 0;
  }
  int error = LastErrno();
  if (readOnlyTarget) SetFileAttributesW(target.c_str(), targetAttributes);
  return error;
}

int WindowsDisk::Link(const std::string& existing, const std::string& newName) {
  if (CreateHardLinkW(WideFromUtf8(newName).c_str(), WideFromUtf8(existing).c_str(), nullptr)) {
    return 0;
  }
  return LastErrno();
}

FileTime WindowsDisk::ReadTime(FileHandle file) {
  HANDLE handle = HandleOf(file);
  FILETIME written;
  if (!handle || !GetFileTime(handle, nullptr, nullptr, &written)) return {};
  return FileTimeFromSystem((static_cast<uint64_t>(written.dwHighDateTime) << 32) |
                            written.dwLowDateTime);
}

void WindowsDisk::SetTime(const std::string& name, const FileTime& time) {
  if (!time.known) return;
  // Writing attributes is allowed on a read-only file, writing data is not.
  HANDLE handle = CreateFileW(WideFromUtf8(name).c_str(), FILE_WRITE_ATTRIBUTES, kShareAll,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  uint64_t units = SystemFromFileTime(time);
  FILETIME written;
  written.dwLowDateTime = static_cast<DWORD>(units);
  written.dwHighDateTime = static_cast<DWORD>(units >> 32);
  SetFileTime(handle, nullptr, nullptr, &written);
  CloseHandle(handle);
}

FileIdentity WindowsDisk::Identify(const std::string& name) {
  HANDLE handle = CreateFileW(WideFromUtf8(name).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  BY_HANDLE_FILE_INFORMATION info;
  BOOL known = GetFileInformationByHandle(handle, &info);
  CloseHandle(handle);
  if (!known) return {};
  return FileIdentity{true, info.dwVolumeSerialNumber,
                      (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// Nothing: a file's permissions here are its access list, which a new file
// inherits from its folder; the attribute word, which the caller gives back,
// is all the PC knew of.
void WindowsDisk::CopyPermissions(FileHandle, FileHandle) {}

// The refusals that a copy inside a system gives (another volume, ranges
// that overlap, no such call); CopyRange above gives the last alone.
bool CopyRefused(int error) {
  return error == ENOSYS || error == EXDEV || error == EINVAL || error == EOPNOTSUPP;
}

void StartDisk() {
  static WindowsDisk disk;
  UseDisk(&disk);
}
