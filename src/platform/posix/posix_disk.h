// The file services on a POSIX file system. The PC's attributes map onto
// it as: read-only, no write permission bit at all; hidden and system, the
// extended attribute user.DOSATTRIB ("0x" and hexadecimal digits, as Samba
// and Wine write it, Samba with a NUL and a binary copy behind); archive,
// every regular file; directory, a directory.
#pragma once

#include "platform/disk.h"

class PosixDisk : public Disk {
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
  bool HeldInMemory(FileHandle file) override;
  int64_t PageSize() override;
  bool SharesBlocks(FileHandle file) override;
  bool IsDevice(FileHandle file) override;
  bool IsStandardOutput(FileHandle file) override;
  int NextData(FileHandle file, int64_t from, int64_t* data) override;
  int NextHole(FileHandle file, int64_t from, int64_t* hole) override;
  bool MayHoldHoles(FileHandle file) override;
  int ExtendTo(FileHandle file, int64_t size) override;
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
  int LinkOpen(FileHandle file, const Place& place) override;
  void MakePrivate(FileHandle file) override;
  int RemoveOpen(FileHandle file, const Place& place) override;

  // ---- A settings file of the user's own ----
  int OpenSettingsFile(const std::string& name, FileHandle* file, std::string* why) override;
};
