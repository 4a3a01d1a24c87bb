// The file services the program needs: files by name and by handle, their
// attributes, times and permissions, their holes, the in-system copy, names
// looked up once through the folders that hold them, and the settings file
// of the user's own. Each system has its implementation (POSIX, Windows),
// and the tests one in memory. Every operation that can fail returns the
// system's error number (errno), 0 on success; what to do about a failure
// is the caller's decision. No file service ends the program or looks at a
// Ctrl-Break: an open that waits (a pipe with nobody at its other end) and
// that a signal cuts short fails with EINTR, and a read, write or copy moves
// what one call of the system gives. Asking again, and acting on a break
// between the calls, is calls_taking_breaks.h's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

using FileHandle = int;

// The PC's attribute bits.
enum Attribute : uint16_t {
  kReadOnly = 1,
  kHidden = 2,
  kSystem = 4,
  kDirectory = 16,
  kArchive = 32,
};

// A file's last-change time, to the nanosecond.
struct FileTime {
  bool known = false;
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  bool operator==(const FileTime&) const = default;
};

// Which file a name leads to, for telling two names of one file apart.
struct FileIdentity {
  bool exists = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  bool SameFileAs(const FileIdentity& other) const {
    return exists && other.exists && device == other.device && inode == other.inode;
  }
};

enum class OpenMode {
  kReadWrite,
  // Read and write, or reading only where writing is refused.
  kReadWriteOrReadOnly,
  kReadOnly,
  // Writing alone, for a file that is never read: a pipe opened so is one
  // whose reader can go away.
  kWriteOnly,
  // Reading alone, and only a regular file: anything else (a pipe, a
  // device, a directory) is refused with EINVAL, without waiting for it.
  kReadOnlyRegularFile,
  // Writing at the end alone: what an append-only file allows.
  kAppending,
};

// Who besides the user may put files into a folder.
enum class FolderWriters {
  kUserAlone,
  // The folder's group: people the user shares the folder with.
  kGroup,
  // Anyone else: other users, or an access list's entry for another user.
  kOthers,
};

// Who may write a folder, and what stands in the way when it is not the
// user alone: a clause a diagnostic line can carry.
struct FolderJudgement {
  FolderWriters writers = FolderWriters::kOthers;
  std::string reason;
};

// A file's place: the folder it lies in, held open, and its own name
// there. Whatever is done by name after the lookup is done relative to
// that folder, so that no folder on the way can be swapped meanwhile.
struct Place {
  FileHandle folder = -1;
  std::string name;
};

// What stands at a place, the name not followed if it is a link.
struct PlaceFacts {
  enum class Kind { kNone, kRegular, kLink, kFolder, kPipe, kDevice, kOther };
  Kind kind = Kind::kNone;
  bool othersOwn = false;  // owned by another user than the one running
  std::string owner;       // the owner's name, or number
  int names = 0;           // how many names the file has
  FileIdentity identity;   // which file it is
};

// A symbolic link that the job does not follow: its owner is neither the
// user, nor the administrator, nor the owner of the folder it lies in, who
// alone could have put a file there anyway. Not an errno value.
constexpr int kLinkOfAnotherUser = -1001;
// A file opened again is not the one the job holds. Not an errno value.
constexpr int kNotTheSameFile = -1002;
// Another program holds the file open in a way that shuts this one out, or
// has locked the bytes asked for. Not an errno value.
constexpr int kInUseByAnotherProgram = -1003;

// Names are used whole. A name opened without following links fails when
// it is a symbolic link.
enum class Links { kFollow, kDoNotFollow };

class Disk {
 public:
  virtual ~Disk() = default;

  // 0 when the file cannot be examined.
  virtual uint16_t ReadAttributes(const std::string& name, Links links) = 0;
  // A failure is silent. Only a regular file's attributes ever change.
  virtual void SetAttributes(const std::string& name, uint16_t attributes, Links links) = 0;
  // The same for an open file.
  virtual uint16_t ReadAttributesOf(FileHandle file) = 0;
  // 0, or the error of a change the system refused.
  virtual int SetAttributesOf(FileHandle file, uint16_t attributes) = 0;

  // The open file's permissions and attributes as they are now are put
  // back when the program ends, however it ends (the signals that end it
  // included), unless RestoreGuardedAttributes comes first. For a file the
  // job changes for its own use; one file at a time, a regular one only.
  virtual void GuardAttributesOf(FileHandle file) = 0;
  // Puts the guarded file's permissions and attributes back now.
  virtual void RestoreGuardedAttributes() = 0;

  virtual int Open(const std::string& name, OpenMode mode, Links links, FileHandle* file) = 0;
  // A new empty file for writing; an existing one is emptied.
  virtual int Create(const std::string& name, Links links, FileHandle* file) = 0;
  // A new file for writing that only its owner may read or write; EEXIST
  // when the name is taken, by a symbolic link too.
  virtual int CreatePrivate(const Place& place, FileHandle* file) = 0;
  // An existing file for reading and writing, only when it is the user's own: a regular
  // file, owned by whoever runs the program, known by this one name. EPERM
  // for anything else (another's file, a second name of a file, a pipe, a
  // device), ELOOP for a symbolic link; nothing is done to such a file.
  virtual int OpenOwnFile(const Place& place, FileHandle* file) = 0;
  // One call of the system: up to `count` bytes, what moved in `done`. Fewer
  // where the system gives fewer at a time (a pipe, a terminal, a full
  // medium, a signal's arrival, the file's end), none past the end of the
  // file, which is no failure. With an error (EINTR too) `done` still tells
  // what moved before it.
  virtual int Read(FileHandle file, void* buffer, size_t count, size_t* done) = 0;
  virtual int Write(FileHandle file, const void* buffer, size_t count, size_t* done) = 0;
  // The in-system copy (copy_file_range on Linux; Windows has none): up to
  // `count` bytes from the source's position to the destination's inside
  // the system, in one call as Read does, both positions moving on; none at
  // the source's end. An error that CopyRefused() names means nothing was
  // moved and the bytes must go through a buffer instead.
  virtual int CopyRange(FileHandle source, FileHandle destination, size_t count, size_t* done) = 0;
  virtual int Seek(FileHandle file, int64_t position) = 0;
  virtual int Position(FileHandle file, int64_t* position) = 0;
  virtual int Size(FileHandle file, int64_t* size) = 0;
  // The file ends at its current position.
  virtual int Truncate(FileHandle file) = 0;
  // Preallocation (fallocate with KEEP_SIZE): sets room aside for `count`
  // bytes from `position` without changing the file's size, so that writes
  // growing the file need not find it block by block. A failure is silent:
  // the writes then find room themselves.
  virtual void ReserveRoom(FileHandle file, int64_t position, int64_t count) = 0;
  // Whether the file lies on a file system held in memory, where room set
  // aside ahead costs more than it saves.
  virtual bool HeldInMemory(FileHandle file) = 0;
  // Starts on this boundary let the system copy whole pages, or share blocks.
  virtual int64_t PageSize() = 0;
  // Where a file system shares blocks between files (clones them): a copy
  // inside the system from page boundaries then moves nothing at all.
  virtual bool SharesBlocks(FileHandle file) = 0;
  // A device (/dev/null, a disk) rather than a regular file or a pipe.
  virtual bool IsDevice(FileHandle file) = 0;
  // Whether the file is the one standard output was sent to (a destination
  // named /dev/stdout, or the file a shell sent standard output to).
  virtual bool IsStandardOutput(FileHandle file) = 0;

  // The holes of a sparse file (SEEK_DATA and SEEK_HOLE), for a copy that
  // keeps them: the first byte at or after `from` that may hold data (ENXIO
  // when none does: the file's data end before `from`), and the first byte
  // at or after `from` of a hole (the file's end counts as one). Both move the file's position. A
  // file whose holes the system does not tell is data to its end, or the call fails.
  virtual int NextData(FileHandle file, int64_t from, int64_t* data) = 0;
  virtual int NextHole(FileHandle file, int64_t from, int64_t* hole) = 0;
  // Whether the file may hold holes: it takes less room than its size. One
  // that takes all of it is not worth asking, since asking can cost a walk
  // over every page of a file held in memory.
  virtual bool MayHoldHoles(FileHandle file) = 0;
  // A regular file no longer than `size` grows to it: zeros that take no
  // room where the file system keeps holes. EINVAL for anything else (a
  // pipe, a device), whose zeros must be written.
  virtual int ExtendTo(FileHandle file, int64_t size) = 0;

  // Everything written is on the medium.
  virtual int Sync(FileHandle file) = 0;
  virtual int Close(FileHandle file) = 0;
  virtual int Remove(const std::string& name) = 0;
  // Replaces a file that already has the new name, in one step.
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  // A second name for an existing file; fails with EEXIST when the new name
  // is taken, so a file put in place this way never replaces another.
  virtual int Link(const std::string& existing, const std::string& newName) = 0;

  // Unknown when it cannot be read.
  virtual FileTime ReadTime(FileHandle file) = 0;
  // 0, or the error when the system refused it; an unknown time is never set.
  virtual int SetTimeOf(FileHandle file, const FileTime& time) = 0;
  // Which file an open (or found) file is.
  virtual FileIdentity IdentityOf(FileHandle file) = 0;
  // Whoever may reach the open file `from` may reach the open file `to`:
  // the system's own permissions, owner, access lists and extended
  // attributes, beyond what the attribute word says. Whatever the user may
  // not set is passed over silently.
  virtual void CopyPermissions(FileHandle from, FileHandle to) = 0;

  // ---- Names looked up once ----

  // Opens the folder that `path` names a file in (the current folder for
  // a bare name); the place's name is the path's last part.
  virtual int FindPlace(const std::string& path, Place* place) = 0;
  // Who besides the user (or the system's administrator) may put files
  // into the open folder, or move them there.
  virtual FolderJudgement JudgeFolder(FileHandle folder) = 0;
  // Opens the file at the place, as Open does; a link is followed unless
  // it is another user's (kLinkOfAnotherUser).
  virtual int OpenAt(const Place& place, OpenMode mode, FileHandle* file) = 0;
  // The file at the place, links followed as OpenAt does, found without
  // being opened for reading or writing: a pipe gets no reader, a device
  // does not act. Good for its identity, its attributes and Reopen alone.
  virtual int FindAt(const Place& place, FileHandle* found) = 0;
  // Opens the file the job holds again, never creating or emptying it,
  // with a position of its own; kNotTheSameFile when what opened is not
  // that file (where the system can open a file only by its name again).
  virtual int Reopen(FileHandle file, const Place& place, OpenMode mode, FileHandle* again) = 0;
  // A new empty file at the place for writing; an existing one is emptied.
  virtual int CreateAt(const Place& place, FileHandle* file) = 0;
  // What stands at the place now.
  virtual PlaceFacts Examine(const Place& place) = 0;

  // ---- Files that another user cannot turn against the job ----

  // A second handle on the open file, open until it is closed itself.
  virtual int Duplicate(FileHandle file, FileHandle* copy) = 0;
  // Whether the place's name, not followed if it is a link, is the open
  // file, a regular one known by that one name alone.
  virtual bool NameIsFile(const Place& place, FileHandle file) = 0;
  // Gives the open file, known as `from`, the name `to` in one step,
  // replacing a file that has it. Where the system moves an open file by
  // its handle, no other file can take its place in between. `replaced`,
  // when not null, is a handle the job holds on the file `to` names: where
  // the system cannot replace a file that is open, it is closed first and
  // set to -1.
  virtual int RenameOpen(FileHandle file, const Place& from, const Place& to,
                         FileHandle* replaced) = 0;
  // Gives the open file one more name, by its handle: EEXIST when the name
  // is taken; ENOSYS where the system names a file only by another name.
  virtual int LinkOpen(FileHandle file, const Place& place) = 0;
  // The open file may be reached by its owner alone again.
  virtual void MakePrivate(FileHandle file) = 0;
  // Takes the place's name from the open file at once, so that a new file
  // may have it; the open file can still be read until it is closed.
  virtual int RemoveOpen(FileHandle file, const Place& place) = 0;

  // ---- A settings file of the user's own ----

  // Opens a regular file from the user's settings folder for reading, as
  // kReadOnlyRegularFile does, only when nobody but the user who runs the
  // program (or the administrator) may have written it or a folder above
  // it. EPERM for one that another may have written, with the reason in
  // `why` and nothing left open. Judged on what was opened, so that no
  // other file can take its place in between.
  virtual int OpenSettingsFile(const std::string& name, FileHandle* file, std::string* why) = 0;
};

// The system will not copy between these two files (another file system,
// ranges of one file that overlap, a kind of file or a kernel without it).
bool CopyRefused(int error);

// The process-wide file services.
void UseDisk(Disk* disk);
Disk& TheDisk();
// The real file system.
void StartDisk();
