#include "platform/windows/windows_disk.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/put_back_at_end.h"
#include "platform/windows/file_security.h"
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
  HANDLE file = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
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

// The attribute word of an open file; INVALID_FILE_ATTRIBUTES when unknown.
DWORD AttributesOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!handle || !GetFileInformationByHandle(handle, &info)) return INVALID_FILE_ATTRIBUTES;
  return info.dwFileAttributes;
}

bool IsRegularFile(HANDLE handle) {
  DWORD attributes = AttributesOfHandle(handle);
  return GetFileType(handle) == FILE_TYPE_DISK && attributes != INVALID_FILE_ATTRIBUTES &&
         !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

// The PC's bits set on an open file, the system's own others kept; times
// of 0 stay as they are.
bool SetAttributesOfHandle(HANDLE handle, DWORD current, uint16_t attributes) {
  DWORD word = (attributes & kSettableAttributes) |
               (current & (FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE |
                           FILE_ATTRIBUTE_TEMPORARY));
  FILE_BASIC_INFO info{};
  info.FileAttributes = word == 0 ? FILE_ATTRIBUTE_NORMAL : word;
  return SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info);
}

// The file whose attributes are put back when the program ends.
struct Guarded {
  HANDLE handle = nullptr;
  DWORD attributes = 0;
} guarded;

void PutBackGuardedFile(void*) {
  // The PC's bits all lie in the word's low 16 bits.
  if (guarded.handle) {
    SetAttributesOfHandle(guarded.handle, guarded.attributes,
                          static_cast<uint16_t>(guarded.attributes & kSettableAttributes));
  }
}

// Writing, and reading the file's attributes and time, which writing alone
// would not allow; a pipe opened so has the program as no reader.
constexpr DWORD kWriteAccess = GENERIC_WRITE | FILE_READ_ATTRIBUTES;
// And reading a leftover's bytes, changing who may reach it, and moving it
// by its handle, for the temporary file.
constexpr DWORD kTemporaryAccess = kWriteAccess | GENERIC_READ | READ_CONTROL | WRITE_DAC | DELETE;

// A file about to be replaced by a move, and its attributes as they were.
struct ReplacedTarget {
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  bool wasReadOnly = false;
};

// The system refuses to replace a read-only file; the caller gives the new
// file its attributes afterwards, and a refused move leaves the old one as
// it was.
ReplacedTarget MakeReplaceable(const std::wstring& target) {
  ReplacedTarget replaced;
  replaced.attributes = GetFileAttributesW(target.c_str());
  replaced.wasReadOnly = replaced.attributes != INVALID_FILE_ATTRIBUTES &&
                         (replaced.attributes & FILE_ATTRIBUTE_READONLY) &&
                         !(replaced.attributes & FILE_ATTRIBUTE_DIRECTORY);
  if (replaced.wasReadOnly) {
    SetFileAttributesW(target.c_str(), replaced.attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
  }
  return replaced;
}

void PutBackAfterRefusedMove(const std::wstring& target, const ReplacedTarget& replaced) {
  if (replaced.wasReadOnly) SetFileAttributesW(target.c_str(), replaced.attributes);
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

uint16_t WindowsDisk::ReadAttributesOf(FileHandle file) {
  DWORD attributes = AttributesOfHandle(HandleOf(file));
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  return static_cast<uint16_t>(attributes & kPcAttributes);
}

int WindowsDisk::SetAttributesOf(FileHandle file, uint16_t attributes) {
  HANDLE handle = HandleOf(file);
  if (!handle) return EBADF;
  if (!IsRegularFile(handle)) return 0;
  return SetAttributesOfHandle(handle, AttributesOfHandle(handle), attributes) ? 0 : LastErrno();
}

void WindowsDisk::GuardAttributesOf(FileHandle file) {
  RestoreGuardedAttributes();
  HANDLE open = HandleOf(file);
  HANDLE handle = nullptr;
  // A handle of its own, on that very file: whatever happens to its names.
  if (!open || !DuplicateHandle(GetCurrentProcess(), open, GetCurrentProcess(), &handle, 0, FALSE,
                                DUPLICATE_SAME_ACCESS)) {
    return;
  }
  if (!IsRegularFile(handle)) {
    CloseHandle(handle);
    return;
  }
  guarded.handle = handle;
  guarded.attributes = AttributesOfHandle(handle);
  PutBackAtEnd(PutBackGuardedFile, nullptr);
}

void WindowsDisk::RestoreGuardedAttributes() {
  if (!guarded.handle) return;
  PutBackNow();
  CloseHandle(guarded.handle);
  guarded.handle = nullptr;
}

int WindowsDisk::OpenHandle(const std::string& name, unsigned long access,
                            unsigned long disposition, Links links, FileHandle* file,
                            unsigned long* systemError) {
  *systemError = ERROR_SUCCESS;
  std::wstring wide = WideFromUtf8(name);
  DWORD flags = FILE_ATTRIBUTE_NORMAL;
  if (links == Links::kDoNotFollow) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE handle =
      CreateFileW(wide.c_str(), access, kShareAll, nullptr, disposition, flags, nullptr);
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
  DWORD access = GENERIC_READ | GENERIC_WRITE;
  if (mode == OpenMode::kReadOnly || mode == OpenMode::kReadOnlyRegularFile) access = GENERIC_READ;
  if (mode == OpenMode::kWriteOnly) access = kWriteAccess;
  unsigned long systemError;
  int error = OpenHandle(name, access, OPEN_EXISTING, links, file, &systemError);
  if (error != 0 && error != EISDIR && mode == OpenMode::kReadWriteOrReadOnly &&
      WriteRefused(systemError)) {
    error = OpenHandle(name, GENERIC_READ, OPEN_EXISTING, links, file, &systemError);
  }
  if (mode == OpenMode::kReadOnlyRegularFile) {
    if (error == EISDIR) return EINVAL;
    // Opening a pipe or a device does not wait here: it is refused once open.
    if (error == 0 && !IsRegularFile(HandleOf(*file))) {
      Close(*file);
      return EINVAL;
    }
  }
  return error;
}

int WindowsDisk::Create(const std::string& name, Links links, FileHandle* file) {
  unsigned long systemError;
  int error =
      OpenHandle(name, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS, links, file, &systemError);
  return error;
}

int WindowsDisk::CreatePrivate(const Place& place, FileHandle* file) {
  OwnerOnlyAccess access;
  // A new name only: whatever holds it (a link too) is refused.
  HANDLE handle = CreateFileW(WideFromUtf8(NameAt(place)).c_str(), kTemporaryAccess, kShareAll,
                              access.Attributes(), CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastErrno();
  *file = Keep(handle);
  return 0;
}

int WindowsDisk::OpenOwnFile(const Place& place, FileHandle* file) {
  // Judged by the open file, never by the name before: the name may change
  // hands in between.
  HANDLE handle = CreateFileW(WideFromUtf8(NameAt(place)).c_str(), kTemporaryAccess, kShareAll,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastErrno();
  BY_HANDLE_FILE_INFORMATION info;
  int error = 0;
  if (!GetFileInformationByHandle(handle, &info)) error = LastErrno();
  else if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) error = ELOOP;
  else if (!IsRegularFile(handle) || info.nNumberOfLinks != 1 || !OwnedByUser(handle))
    error = EPERM;
  if (error != 0) {
    CloseHandle(handle);
    return error;
  }
  *file = Keep(handle);
  return 0;
}

int WindowsDisk::Read(FileHandle file, void* buffer, size_t count, size_t* done) {
  *done = 0;
  HANDLE handle = HandleOf(file);
  if (!handle) return EBADF;
  DWORD n = 0;
  const auto asked = static_cast<DWORD>(std::min(count, kMostPerCall));
  if (!ReadFile(handle, buffer, asked, &n, nullptr)) {
    const DWORD error = GetLastError();
    // A pipe whose writer has gone ends as a file does.
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
    return ErrnoFromSystemError(error);
  }
  *done = n;
  return 0;
}

int WindowsDisk::Write(FileHandle file, const void* buffer, size_t count, size_t* done) {
  *done = 0;
  HANDLE handle = HandleOf(file);
  if (!handle) return EBADF;
  DWORD n = 0;
  const auto asked = static_cast<DWORD>(std::min(count, kMostPerCall));
  if (!WriteFile(handle, buffer, asked, &n, nullptr)) return LastErrno();
  *done = n;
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

int WindowsDisk::Position(FileHandle file, int64_t* position) {
  HANDLE handle = HandleOf(file);
  if (!handle) return EBADF;
  // A pipe or device has no position to tell.
  if (GetFileType(handle) != FILE_TYPE_DISK) return ESPIPE;
  LARGE_INTEGER none, here;
  none.QuadPart = 0;
  if (!SetFilePointerEx(handle, none, &here, FILE_CURRENT)) return LastErrno();
  *position = here.QuadPart;
  return 0;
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

void WindowsDisk::ReserveRoom(FileHandle, int64_t, int64_t) {
  // The file system finds clusters as the writes extend the file; setting
  // its allocation ahead has not been measured to win: nothing is set aside.
}

int64_t WindowsDisk::PageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize > 0 ? info.dwPageSize : 4096;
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
  const ReplacedTarget replaced = MakeReplaceable(target);
  if (MoveFileExW(source.c_str(), target.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return 0;
  }
  int error = LastErrno();
  PutBackAfterRefusedMove(target, replaced);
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

int WindowsDisk::SetTimeOf(FileHandle file, const FileTime& time) {
  HANDLE handle = HandleOf(file);
  if (!handle) return EBADF;
  if (!time.known) return 0;
  uint64_t units = SystemFromFileTime(time);
  FILETIME written;
  written.dwLowDateTime = static_cast<DWORD>(units);
  written.dwHighDateTime = static_cast<DWORD>(units >> 32);
  return SetFileTime(handle, nullptr, nullptr, &written) ? 0 : LastErrno();
}

namespace {

FileIdentity IdentityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!handle || !GetFileInformationByHandle(handle, &info)) return {};
  return FileIdentity{true, info.dwVolumeSerialNumber,
                      (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace

FileIdentity WindowsDisk::IdentityOf(FileHandle file) { return IdentityOfHandle(HandleOf(file)); }

// The access list, and the owner where the user may give it: the system's
// permissions beyond the attribute word, read from the source's own handle.
void WindowsDisk::CopyPermissions(FileHandle from, FileHandle to) {
  HANDLE source = HandleOf(from);
  HANDLE handle = HandleOf(to);
  if (source && handle) CopyAccess(source, handle);
}

// ---- Names looked up once ----

// The folder's path is kept as the user gave it, its separator at the end.
std::string WindowsDisk::NameAt(const Place& place) const {
  auto folder = folderPaths_.find(place.folder);
  return folder == folderPaths_.end() ? place.name : folder->second + place.name;
}

int WindowsDisk::FindPlace(const std::string& path, Place* place) {
  const size_t end = path.find_last_of("\\/:");
  const size_t nameStart = end == std::string::npos ? 0 : end + 1;
  std::string folder = path.substr(0, nameStart);
  // A path that ends at a separator names the folder itself.
  std::string name = nameStart < path.size() ? path.substr(nameStart) : std::string(".");
  // "C:" alone is that drive's current folder; "\\" the drive's root.
  std::string opened = folder.empty() ? "." : folder;
  if (opened.size() > 1 && (opened.back() == '\\' || opened.back() == '/') &&
      opened[opened.size() - 2] != ':') {
    opened.pop_back();
  }
  HANDLE handle = CreateFileW(WideFromUtf8(opened).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastErrno();
  place->folder = Keep(handle);
  place->name = name;
  folderPaths_[place->folder] = folder;
  return 0;
}

// Others are kept out by the moves by handle: whoever may write the folder
// can move the temporary file elsewhere or take its name, but never put
// another file in its place.
FolderJudgement WindowsDisk::JudgeFolder(FileHandle) { return {FolderWriters::kUserAlone, ""}; }

int WindowsDisk::OpenAt(const Place& place, OpenMode mode, FileHandle* file) {
  return Open(NameAt(place), mode, Links::kFollow, file);
}

int WindowsDisk::FindAt(const Place& place, FileHandle* found) {
  // Attributes alone: no data is read or written through it.
  const std::wstring name = WideFromUtf8(NameAt(place));
  HANDLE handle = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    handle = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  }
  if (handle == INVALID_HANDLE_VALUE) return LastErrno();
  *found = Keep(handle);
  return 0;
}

int WindowsDisk::Reopen(FileHandle file, const Place& place, OpenMode mode, FileHandle* again) {
  // By the name again, never creating or emptying, then compared with the
  // file the job holds before anything is done with it.
  int error = 0;
  if (mode == OpenMode::kAppending) {
    unsigned long systemError;
    error =
        OpenHandle(NameAt(place),
                   FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
                   OPEN_EXISTING, Links::kFollow, again, &systemError);
  } else {
    error = Open(NameAt(place), mode, Links::kFollow, again);
  }
  if (error != 0) return error;
  // A device or a pipe has no identity to compare.
  if (IsRegularFile(HandleOf(*again)) && !IdentityOf(*again).SameFileAs(IdentityOf(file))) {
    Close(*again);
    return kNotTheSameFile;
  }
  return 0;
}

int WindowsDisk::CreateAt(const Place& place, FileHandle* file) {
  return Create(NameAt(place), Links::kFollow, file);
}

PlaceFacts WindowsDisk::Examine(const Place& place) {
  PlaceFacts facts;
  HANDLE handle = CreateFileW(
      WideFromUtf8(NameAt(place)).c_str(), FILE_READ_ATTRIBUTES | READ_CONTROL, kShareAll, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return facts;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(handle, &info)) {
    using Kind = PlaceFacts::Kind;
    facts.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? Kind::kLink
                 : (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)   ? Kind::kFolder
                 : IsRegularFile(handle)                                ? Kind::kRegular
                                                                        : Kind::kOther;
    facts.names = static_cast<int>(info.nNumberOfLinks);
  }
  facts.identity = IdentityOfHandle(handle);
  facts.othersOwn = !OwnedByUser(handle);
  facts.owner = facts.othersOwn ? "another user" : "the user";
  CloseHandle(handle);
  return facts;
}

// ---- Files that another user cannot turn against the job ----

// Windows 10's removal of a name at once, its handles kept (the headers
// give these only to programs for Windows 10 alone).
constexpr auto kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr DWORD kDeleteAtOnce = 0x1 | 0x2;  // delete, with POSIX semantics

int WindowsDisk::Duplicate(FileHandle file, FileHandle* copy) {
  HANDLE handle = HandleOf(file);
  HANDLE second = nullptr;
  if (!handle) return EBADF;
  if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &second, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    return LastErrno();
  }
  *copy = Keep(second);
  return 0;
}

bool WindowsDisk::NameIsFile(const Place& place, FileHandle file) {
  HANDLE open = HandleOf(file);
  if (!open) return false;
  HANDLE named = CreateFileW(WideFromUtf8(NameAt(place)).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                             nullptr, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a;
  BY_HANDLE_FILE_INFORMATION b;
  bool same = GetFileInformationByHandle(named, &a) && GetFileInformationByHandle(open, &b) &&
              !(a.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) &&
              a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
              a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow &&
              a.nNumberOfLinks == 1;
  CloseHandle(named);
  return same;
}

bool WindowsDisk::MoveByHandle(void* handle, const std::wstring& fullName) {
  // The record ends in the name, whose length it holds in bytes.
  std::vector<unsigned char> record(sizeof(FILE_RENAME_INFO) + fullName.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(record.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(fullName.size() * sizeof(wchar_t));
  std::copy(fullName.begin(), fullName.end(), info->FileName);
  return SetFileInformationByHandle(handle, FileRenameInfo, info,
                                    static_cast<DWORD>(record.size()));
}

int WindowsDisk::RenameOpen(FileHandle file, const Place&, const Place& to, FileHandle* replaced) {
  // A file open here, even to be shared, is not replaced.
  if (replaced && *replaced >= 0) {
    Close(*replaced);
    *replaced = -1;
  }
  return MoveOpenTo(file, NameAt(to));
}

int WindowsDisk::MoveOpenTo(FileHandle file, const std::string& to) {
  HANDLE handle = HandleOf(file);
  if (!handle) return EBADF;
  std::wstring target = WideFromUtf8(to);
  DWORD length = GetFullPathNameW(target.c_str(), 0, nullptr, nullptr);
  if (length == 0) return LastErrno();
  std::wstring full(length, L'\0');
  length = GetFullPathNameW(target.c_str(), length, full.data(), nullptr);
  if (length == 0 || length >= full.size()) return LastErrno();
  full.resize(length);
  const ReplacedTarget replaced = MakeReplaceable(target);
  if (MoveByHandle(handle, full)) {
    FlushFileBuffers(handle);
    return 0;
  }
  int error = LastErrno();
  PutBackAfterRefusedMove(target, replaced);
  return error;
}

int WindowsDisk::RemoveOpen(FileHandle file, const Place& place) {
  HANDLE handle = HandleOf(file);
  if (!handle) return EBADF;
  // The name goes at once where the system can do so; else the file is
  // moved to a name of its own and goes when it is closed.
  DWORD deleteNow = kDeleteAtOnce;
  if (SetFileInformationByHandle(handle, kDispositionInfoEx, &deleteNow, sizeof deleteNow)) {
    return 0;
  }
  const std::string aside = NameAt(place) + "." + std::to_string(GetCurrentProcessId()) + ".gone";
  if (int error = MoveOpenTo(file, aside)) return error;
  FILE_DISPOSITION_INFO onClose{};
  onClose.DeleteFile = TRUE;
  return SetFileInformationByHandle(handle, FileDispositionInfo, &onClose, sizeof onClose)
             ? 0
             : LastErrno();
}

void WindowsDisk::MakePrivate(FileHandle file) {
  if (HANDLE handle = HandleOf(file)) MakeUsersAlone(handle);
}

// ---- A settings file of the user's own ----

int WindowsDisk::OpenSettingsFile(const std::string& name, FileHandle* file, std::string*) {
  // Owners and access lists are not judged here: the file is read as any
  // other language file is.
  return Open(name, OpenMode::kReadOnlyRegularFile, Links::kFollow, file);
}

// The refusals that a copy inside a system gives (another volume, ranges
// that overlap, a file opened to append, no such call); CopyRange above
// gives the last alone.
bool CopyRefused(int error) {
  return error == ENOSYS || error == EXDEV || error == EINVAL || error == EOPNOTSUPP ||
         error == EBADF;
}

void StartDisk() {
  static WindowsDisk disk;
  UseDisk(&disk);
}

bool WindowsDisk::IsStandardOutput(FileHandle file) { return IsStandardOutputFile(HandleOf(file)); }
