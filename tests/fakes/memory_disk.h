// File services in memory, for tests: files by exact name, and failures
// injected into any operation, so that every road of the job can be run.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/disk.h"

enum class DiskOp {
  kOpen,
  kCreate,
  kRead,
  kWrite,
  kCopy,
  kSeek,
  kSize,
  kTruncate,
  kSync,
  kClose,
  kRemove,
  kRename,
  kLink,
  kExtend
};

class MemoryDisk : public Disk {
 public:
  struct File {
    std::string data;
    uint16_t attributes = kArchive;  // read-only, hidden, system, archive
    FileTime time;
    bool directory = false;
    std::string linkTarget;  // a symbolic link when not empty
    bool special = false;    // a pipe or a device: no regular file
    bool othersOwn = false;  // owned by another user than the one running
    // Takes appends only: any other write, a cut, a new mode or time is refused.
    bool appendOnly = false;
    // Given the permissions of another file, and not made private since.
    bool othersPermissions = false;
    // The file whose permissions it was given last.
    const File* permissionsFrom = nullptr;
    // The holes, as start and end: ranges of zeros that take no room.
    std::map<int64_t, int64_t> holes;
  };

  File& AddFile(const std::string& name, std::string data, uint16_t attributes = kArchive);
  void AddDirectory(const std::string& name);
  void AddLink(const std::string& name, const std::string& target);
  // The bytes from `from` to `to` of an existing file become a hole.
  void MakeHole(const std::string& name, int64_t from, int64_t to);
  // Whether the system tells the files' holes (as Linux does), or tells
  // none: every file is data to its end.
  void TellHoles(bool tells) { tellsHoles_ = tells; }
  // How often a file was asked where its data or holes lie.
  int HoleQuestions() const { return holeQuestions_; }
  // Where every read and copy began in the file it read, and what it asked.
  const std::vector<std::pair<int64_t, size_t>>& ReadsAt() const { return readsAt_; }
  bool Exists(const std::string& name) const { return files_.count(name) != 0; }
  // The file by name; it must exist.
  const File& Get(const std::string& name) const { return *files_.at(name); }
  std::vector<std::string> Names() const;
  // Open files; the folders held open for their places do not count.
  int OpenHandles() const;

  // The (skip + 1)th call of `op` from now on fails with `error`.
  void FailOn(DiskOp op, int error, int skip = 0);
  // The (skip + 1)th read, write or copy from now on moves at most `limit`
  // bytes and the rest is not there: the call for it moves nothing, as at
  // the end of a file or on a full medium.
  void CutShort(DiskOp op, size_t limit, int skip = 0);
  // The (skip + 1)th read, write or copy from now on moves at most `limit`
  // bytes, as a pipe gives what has arrived; a call for the rest moves it.
  void MoveInPart(DiskOp op, size_t limit, int skip = 0);
  // The (skip + 1)th read, write or copy from now on moves at most `moved`
  // bytes and fails with EINTR, as a call that a signal cut short.
  void Interrupt(DiskOp op, size_t moved, int skip = 0);
  // `action` runs as the (skip + 1)th call of `op` from now on begins, so
  // that a test can make something happen at that moment.
  void OnCall(DiskOp op, std::function<void()> action, int skip = 0);
  // Whether CopyRange copies, as a kernel on one file system does, or
  // refuses every copy (EXDEV), as between two file systems; it refuses
  // until told otherwise.
  void CopyInSystem(bool copies) { copiesInSystem_ = copies; }
  int Copies() const { return copies_; }
  // Every read, write and copy with the count it asked for, in order.
  struct Transfer {
    DiskOp op;
    size_t asked;
    bool operator==(const Transfer&) const = default;
  };
  const std::vector<Transfer>& Transfers() const { return transfers_; }
  // Runs at the start of every read, write and copy, so a test can act
  // mid-copy.
  void OnTransfer(std::function<void()> transfer) { onTransfer_ = std::move(transfer); }
  // Whether the files count as held in memory (a tmpfs) or on a medium.
  void HoldInMemory(bool inMemory) { heldInMemory_ = inMemory; }
  // The room set aside, as (position, count), in order.
  const std::vector<std::pair<int64_t, int64_t>>& Reservations() const { return reservations_; }

  uint16_t ReadAttributes(const std::string& name, Links links) override;
  void SetAttributes(const std::string& name, uint16_t attributes, Links links) override;
  uint16_t ReadAttributesOf(FileHandle file) override;
  int SetAttributesOf(FileHandle file, uint16_t attributes) override;
  void GuardAttributesOf(FileHandle handle) override;
  void RestoreGuardedAttributes() override;
  int Open(const std::string& name, OpenMode mode, Links links, FileHandle* handle) override;
  int Create(const std::string& name, Links links, FileHandle* handle) override;
  // Counted as kCreate for failures.
  int CreatePrivate(const Place& place, FileHandle* handle) override;
  // Counted as kOpen for failures.
  int OpenOwnFile(const Place& place, FileHandle* handle) override;
  int Read(FileHandle file, void* buffer, size_t count, size_t* done) override;
  int Write(FileHandle file, const void* buffer, size_t count, size_t* done) override;
  int CopyRange(FileHandle source, FileHandle destination, size_t count, size_t* done) override;
  int Seek(FileHandle file, int64_t position) override;
  int Position(FileHandle file, int64_t* position) override;
  int Size(FileHandle file, int64_t* size) override;
  int Truncate(FileHandle file) override;
  void ReserveRoom(FileHandle file, int64_t position, int64_t count) override;
  bool HeldInMemory(FileHandle) override { return heldInMemory_; }
  // Whether the files count as on a file system that clones blocks.
  void ShareBlocks(bool shares) { sharesBlocks_ = shares; }
  bool SharesBlocks(FileHandle) override { return sharesBlocks_; }
  bool IsDevice(FileHandle file) override;
  // No file of the in-memory disk is standard output.
  bool IsStandardOutput(FileHandle) override { return false; }
  int NextData(FileHandle file, int64_t from, int64_t* data) override;
  int NextHole(FileHandle file, int64_t from, int64_t* hole) override;
  bool MayHoldHoles(FileHandle file) override;
  // Counted as kExtend for failures; every size asked is kept, in order.
  int ExtendTo(FileHandle file, int64_t size) override;
  const std::vector<int64_t>& ExtendedTo() const { return extendedTo_; }
  int64_t PageSize() override { return 4096; }
  int Sync(FileHandle file) override;
  int Close(FileHandle file) override;
  int Remove(const std::string& name) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Link(const std::string& existing, const std::string& newName) override;
  FileTime ReadTime(FileHandle file) override;
  int SetTimeOf(FileHandle file, const FileTime& time) override;
  FileIdentity IdentityOf(FileHandle file) override;
  // Files in memory have the attribute word alone; the file is marked.
  void CopyPermissions(FileHandle from, FileHandle to) override;

  // ---- Names looked up once ----
  // A folder is the part of a name before its last "/" ("." for none); it
  // need not have been added.
  int FindPlace(const std::string& path, Place* place) override;
  // Who else may write every folder, or one folder by its name ("." the
  // current one); the user alone unless told.
  void SetFolderWriters(FolderWriters writers) { folderWriters_ = writers; }
  void SetFolderWriters(const std::string& folder, FolderWriters writers) {
    writersOfFolder_[folder] = writers;
  }
  FolderJudgement JudgeFolder(FileHandle folder) override;
  // A link counts as another user's when its File is marked othersOwn.
  // Counted as kOpen for failures.
  int OpenAt(const Place& place, OpenMode mode, FileHandle* handle) override;
  int FindAt(const Place& place, FileHandle* found) override;
  // Through the handle, or by the place's name again when told so (as a
  // system without /proc does), then compared. Counted as kOpen for failures.
  int Reopen(FileHandle file, const Place& place, OpenMode mode, FileHandle* again) override;
  void ReopenByName(bool byName) { reopenByName_ = byName; }
  // Counted as kCreate for failures.
  int CreateAt(const Place& place, FileHandle* handle) override;
  PlaceFacts Examine(const Place& place) override;
  // Every name the disk looked up, with the call's name, in order: "Open
  // a.dat", "FindAt ./b.dat"; a place's name with its folder in front.
  const std::vector<std::string>& NameLookups() const { return nameLookups_; }

  // ---- Files that another user cannot turn against the job ----
  int Duplicate(FileHandle file, FileHandle* copy) override;
  bool NameIsFile(const Place& place, FileHandle file) override;
  // Counted as kRename for failures; the name is moved, as by Rename.
  int RenameOpen(FileHandle file, const Place& from, const Place& to,
                 FileHandle* replaced) override;
  // Counted as kLink for failures.
  int LinkOpen(FileHandle file, const Place& place) override;
  void MakePrivate(FileHandle file) override;
  // Counted as kRemove for failures.
  int RemoveOpen(FileHandle file, const Place& place) override;
  // The names opened with Open, and how, in order.
  const std::vector<std::pair<std::string, OpenMode>>& Openings() const { return openings_; }

  // ---- A settings file of the user's own ----
  // Counted as kOpen for failures; a file that another user owns is
  // passed over, as one that another may have written.
  int OpenSettingsFile(const std::string& name, FileHandle* handle, std::string* why) override;

  ~MemoryDisk() override;

 private:
  struct Handle {
    std::shared_ptr<File> file;
    int64_t position = 0;
    bool writable = false;
    bool readable = true;
    bool appending = false;  // every write goes to the end
    std::string folder;      // a folder's handle: its name, and no file
  };
  struct CallAction {
    DiskOp op;
    std::function<void()> action;
    int skip;
  };
  struct Fault {
    DiskOp op;
    int error;
    size_t limit;
    int skip;
    bool endsThere = false;  // the bytes beyond the limit are not there
  };

  // The injected failure for this call of `op`: an error, or a byte limit.
  bool TakeFault(DiskOp op, Fault* fault);
  // What this read, write or copy of `count` bytes may move, with the error
  // it then reports: nothing after a call cut short before it, else as an
  // injected failure allows.
  size_t MayMove(DiskOp op, size_t count, int* error);
  // The injected error for this call of an operation that moves no bytes; 0 for none.
  int InjectedError(DiskOp op);
  std::shared_ptr<File> Find(const std::string& name, Links links) const;
  Handle* Lookup(FileHandle file);
  // A question where a file's data or holes lie, counted: the file asked
  // about, where the system tells such things of it.
  int AskAboutHoles(FileHandle file, int64_t from, Handle** asked);
  FileHandle NewHandle(std::shared_ptr<File> file, bool readable, bool writable);
  int NameCount(const std::shared_ptr<File>& file) const;
  // The name a place stands for, noted as looked up by `call`.
  std::string NameAt(const char* call, const Place& place);
  void NoteLookup(const char* call, const std::string& name);
  // A call by name that a place's call is made of: its lookup is the
  // place's, noted once already.
  template <typename Call>
  int Unnoted(Call call) {
    const size_t noted = nameLookups_.size();
    const int error = call();
    nameLookups_.resize(noted);
    return error;
  }
  // A link marked as another user's, at a name: the job does not follow it.
  bool LinkOfAnotherUser(const std::string& name) const;
  static void PutBackGuarded(void* disk);
  FileTime Tick() { return FileTime{true, ++clock_, 0}; }
  void NoteTransfer(DiskOp op, size_t asked);

  std::map<std::string, std::shared_ptr<File>> files_;
  std::map<FileHandle, Handle> handles_;
  std::vector<Fault> faults_;
  // The operations whose last call was cut short: the next finds no more.
  std::set<DiskOp> cutShort_;
  std::vector<CallAction> callActions_;
  std::shared_ptr<File> guarded_;
  uint16_t guardedAttributes_ = 0;
  bool copiesInSystem_ = false;
  std::vector<int64_t> extendedTo_;
  int copies_ = 0;  // calls of CopyRange that moved bytes
  std::vector<Transfer> transfers_;
  std::function<void()> onTransfer_;
  bool heldInMemory_ = false;
  bool sharesBlocks_ = false;
  bool tellsHoles_ = true;
  int holeQuestions_ = 0;
  std::vector<std::pair<int64_t, size_t>> readsAt_;
  std::vector<std::pair<int64_t, int64_t>> reservations_;
  FileHandle nextHandle_ = 3;
  int64_t clock_ = 1000;
  FolderWriters folderWriters_ = FolderWriters::kUserAlone;
  std::map<std::string, FolderWriters> writersOfFolder_;
  bool reopenByName_ = false;
  std::vector<std::string> nameLookups_;
  std::vector<std::pair<std::string, OpenMode>> openings_;
};
