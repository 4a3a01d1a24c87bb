// The file services on Windows. The PC's attributes are the system's own
// (read-only, hidden, system, directory, archive share their bits); time
// stamps are the last-write time, to 100 ns; names are UTF-16 made from the
// UTF-8 the program holds. A file handle is an index into the disk's own
// table of the system's handles.
#pragma once

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "platform/disk.h"

class WindowsDisk : public Disk {
 public:
  uint16_t ReadAttributes(const std::string& name, Links links) override;
  void SetAttributes(const std::string& name, uint16_t attributes, Links links) override;
  uint16_t ReadAttributesOf(FileHandle file) override;
  int SetAttributesOf(FileHandle file, uint16_t attributes) override;
  void GuardAttributesOf(FileHandle file) override;
  void RestoreGuardedAttributes() override;
  int Open(const std::string& name, OpenMode mode, Links links, FileHandle* file) override;
  int Create(const std::string& name, Links links, FileHandle* file) override;
  int CreatePrivate(const Place& place, FileHandle* file) override;
  int OpenOwnFile(const Place& place, FileHandle* file) override;
  int Read(FileHandle file, void* buffer, size_t count, size_t* done) override;
  int Write(FileHandle file, const void* buffer, size_t count, size_t* done) override;
  int CopyRange(FileHandle source, FileHandle destination, size_t count, size_t* done) override;
  int Seek(FileHandle file, int64_t position) override;
  int Position(FileHandle file, int64_t* position) override;
  int Size(FileHandle file, int64_t* size) override;
  int Truncate(FileHandle file) override;
  void ReserveRoom(FileHandle file, int64_t position, int64_t count) override;
  bool HeldInMemory(FileHandle) override { return false; }
  int64_t PageSize() override;
  bool SharesBlocks(FileHandle) override { return false; }
  // Windows copies nothing inside the system: what the destination is
  // changes no choice.
  bool IsDevice(FileHandle) override { return false; }
  bool IsStandardOutput(FileHandle file) override;
  // No holes are known here: every file is data to its end.
  int NextData(FileHandle, int64_t, int64_t*) override { return EINVAL; }
  int NextHole(FileHandle, int64_t, int64_t*) override { return EINVAL; }
  bool MayHoldHoles(FileHandle) override { return false; }
  int ExtendTo(FileHandle, int64_t) override { return EINVAL; }
  int Sync(FileHandle file) override;
  int Close(FileHandle file) override;
  int Remove(const std::string& name) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Link(const std::string& existing, const std::string& newName) override;
  FileTime ReadTime(FileHandle file) override;
  int SetTimeOf(FileHandle file, const FileTime& time) override;
  FileIdentity IdentityOf(FileHandle file) override;
  void CopyPermissions(FileHandle from, FileHandle to) override;

  // ---- Names looked up once ----
  // A folder is held open without sharing its deletion, so that nobody can
  // rename it while the job works in it; names in it are then used again.
  int FindPlace(const std::string& path, Place* place) override;
  FolderJudgement JudgeFolder(FileHandle folder) override;
  int OpenAt(const Place& place, OpenMode mode, FileHandle* file) override;
  int FindAt(const Place& place, FileHandle* found) override;
  int Reopen(FileHandle file, const Place& place, OpenMode mode, FileHandle* again) override;
  int CreateAt(const Place& place, FileHandle* file) override;
  PlaceFacts Examine(const Place& place) override;

  // ---- Files that another user cannot turn against the job ----
  int Duplicate(FileHandle file, FileHandle* copy) override;
  bool NameIsFile(const Place& place, FileHandle file) override;
  int RenameOpen(FileHandle file, const Place& from, const Place& to,
                 FileHandle* replaced) override;
  // The open file is moved by its handle: it needs no name beside its target.
  int LinkOpen(FileHandle, const Place&) override { return ENOSYS; }
  void MakePrivate(FileHandle file) override;
  int RemoveOpen(FileHandle file, const Place& place) override;

  // ---- A settings file of the user's own ----
  int OpenSettingsFile(const std::string& name, FileHandle* file, std::string* why) override;

 protected:
  // The system's move of an open file to a full name, replacing the file
  // that holds it; false with the system's error as the last. Its own
  // call, so that a test can see the name's file as the move finds it.
  virtual bool MoveByHandle(void* handle, const std::wstring& fullName);

 private:
  // The system's handle behind a file handle; null for none.
  void* HandleOf(FileHandle file) const;
  FileHandle Keep(void* handle);
  // Opens or creates through CreateFileW: 0 or the error number, and the
  // system's own error code besides.
  int OpenHandle(const std::string& name, unsigned long access, unsigned long disposition,
                 Links links, FileHandle* file, unsigned long* systemError);

  // The name a place stands for: the folder's path and the file's name.
  std::string NameAt(const Place& place) const;
  // Renames the open file to a name, replacing what holds it.
  int MoveOpenTo(FileHandle file, const std::string& to);

  std::vector<void*> handles_;
  // The paths of the folders held open for places, by their handles.
  std::map<FileHandle, std::string> folderPaths_;
};

// A FILETIME's 100 ns units since 1601 as seconds and nanoseconds since
// 1970, and back.
FileTime FileTimeFromSystem(uint64_t units);
uint64_t SystemFromFileTime(const FileTime& time);
