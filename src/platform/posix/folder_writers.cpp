/*
 * Judges a folder in stages, and the first stage with a finding decides: a foreign owner, then
 * write permission for everyone without the sticky bit, then the users its access list names, and
 * last its group. The descriptor version collects the owner, mode, effective user and raw access
 * list, has the list parsed, and passes these facts to the version that does the judging. A
 * failure on the way becomes a judgement too, so the caller gets an answer in every case.
 */
#include "platform/posix/folder_writers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>

#include "platform/posix/held_file.h"
#include "platform/posix/user_names.h"
#include "platform/program_end.h"

namespace {

constexpr uint32_t kAccessListVersion = 2;
constexpr size_t kListHeader = 4;
constexpr size_t kListEntry = 8;
constexpr uint16_t kMayWrite = 2;
// Where no mask is listed, nothing is masked.
constexpr uint16_t kNoMask = 7;

bool AnotherUser(uid_t id, uid_t user) { return id != user && id != 0; }

std::string UserText(uid_t id, UserNamer nameOf) {
  const std::string name = nameOf(id);
  const std::string number = std::to_string(id);
  return name.empty() ? "user " + number : "user " + name + " (" + number + ")";
}

uint16_t MaskOf(const std::vector<AccessEntry>& list) {
  for (const AccessEntry& entry : list) {
    if (entry.tag == kAccessMask) return entry.permissions;
  }
  return kNoMask;
}

bool MayWrite(const AccessEntry& entry, uint16_t mask) {
  // An entry grants only what the mask leaves. Permissions 6 under mask 5 give 6 & 5 & 2 = 0, so
  // that entry may not write; under kNoMask they give 2.
  return (entry.permissions & mask & kMayWrite) != 0;
}

// Another user the access list lets write the folder, however far down.
std::optional<FolderJudgement> ListedUserWriting(const FolderFacts& folder, UserNamer nameOf) {
  const uint16_t mask = MaskOf(folder.accessList);
  for (const AccessEntry& entry : folder.accessList) {
    // Entries for the user running the job or for id 0 are passed over, even when they grant
    // writing.
    if (entry.tag == kAccessUser && MayWrite(entry, mask) && AnotherUser(entry.id, folder.user)) {
      return FolderJudgement{FolderWriters::kOthers,
                             "its access list lets " + UserText(entry.id, nameOf) + " write it"};
    }
  }
  return std::nullopt;
}

FolderJudgement ItsGroupWrites() {
  return FolderJudgement{FolderWriters::kGroup, "its group may write it"};
}

// With an access list the mode's group bits are its mask, not the group's.
FolderJudgement GroupWriting(const FolderFacts& folder) {
  if (folder.accessList.empty()) {
    return (folder.mode & S_IWGRP) ? ItsGroupWrites()
                                   : FolderJudgement{FolderWriters::kUserAlone, ""};
  }
  const uint16_t mask = MaskOf(folder.accessList);
  for (const AccessEntry& entry : folder.accessList) {
    // Entries for users and the mask itself can pass this test too, but match neither tag below
    // and so change nothing.
    if (!MayWrite(entry, mask)) continue;
    if (entry.tag == kAccessOwningGroup) return ItsGroupWrites();
    if (entry.tag == kAccessGroup) {
      return FolderJudgement{FolderWriters::kGroup, "its access list lets group " +
                                                        std::to_string(entry.id) + " write it"};
    }
  }
  return FolderJudgement{FolderWriters::kUserAlone, ""};
}

uint32_t LittleEndian(const std::string& bytes, size_t at, size_t count) {
  uint32_t value = 0;
  // Goes from the last byte down to the first, so the first ends up lowest: 02 00 00 00 gives 2.
  // The test comes before the decrement because an unsigned i can't fall below 0.
  for (size_t i = count; i-- > 0;) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

// The whole access list, however long; empty where the folder has none.
int ReadAccessList(int fd, std::string* stored) {
  const int error = ReadValue(Held(fd), kAccessListName, stored);
  // No list, or a file system without such attributes, is no failure: stored stays empty and the
  // mode bits decide.
  return error == ENODATA || error == ENOTSUP ? 0 : error;
}

FolderJudgement Unexaminable(const std::string& why) {
  return FolderJudgement{FolderWriters::kOthers, "cannot be examined: " + why};
}

}  // namespace

FolderJudgement JudgeFolder(const FolderFacts& folder, UserNamer nameOf) {
  // Its owner may change its mode, or move files in it, at any time.
  if (AnotherUser(folder.owner, folder.user)) {
    return FolderJudgement{FolderWriters::kOthers,
                           "it belongs to " + UserText(folder.owner, nameOf)};
  }
  const bool sticky = (folder.mode & S_ISVTX) != 0;
  if ((folder.mode & S_IWOTH) && !sticky) {
    return FolderJudgement{FolderWriters::kOthers, "other users may write it and it is not sticky"};
  }
  // Stands before the sticky test, so a named user who may write counts even in a sticky folder.
  if (auto listed = ListedUserWriting(folder, nameOf)) return *listed;
  // Nobody may move another's file in a sticky folder.
  if (sticky) return FolderJudgement{FolderWriters::kUserAlone, ""};
  return GroupWriting(folder);
}

FolderJudgement JudgeFolder(int folderFd) {
  struct stat info;
  if (::fstat(folderFd, &info) != 0) return Unexaminable(SystemErrorText(errno));
  std::string stored;
  if (int error = ReadAccessList(folderFd, &stored)) return Unexaminable(SystemErrorText(error));
  // The mask 07777 drops the file type and keeps the permission bits with the sticky bit.
  FolderFacts folder{info.st_uid, info.st_mode & 07777, ::geteuid(), {}};
  // An empty value must skip the parser, which rejects anything shorter than the header.
  if (!stored.empty() && !ParseAccessList(stored, &folder.accessList)) {
    return Unexaminable("its access list is not one the system writes");
  }
  return JudgeFolder(folder, UserName);
}

bool ParseAccessList(const std::string& stored, std::vector<AccessEntry>* entries) {
  entries->clear();
  // The length is tested first, so that the subtraction can't wrap and the version bytes exist.
  // With 28 bytes, 24 remain after the header and make three entries; with 30, the 2 left over
  // reject the list.
  if (stored.size() < kListHeader || (stored.size() - kListHeader) % kListEntry != 0 ||
      LittleEndian(stored, 0, 4) != kAccessListVersion) {
    return false;
  }
  for (size_t at = kListHeader; at < stored.size(); at += kListEntry) {
    // The bytes 02 00 06 00 e8 03 00 00 become tag 2, permissions 6 and id 1000.
    entries->push_back(AccessEntry{static_cast<uint16_t>(LittleEndian(stored, at, 2)),
                                   static_cast<uint16_t>(LittleEndian(stored, at + 2, 2)),
                                   LittleEndian(stored, at + 4, 4)});
  }
  return true;
}
