// Who besides the user may put files into a folder or move them there,
// judged from the folder itself (its owner, mode and whole access list)
// through an open descriptor, never through a name that another user could
// point elsewhere meanwhile. The user is the effective user; the
// administrator, who may write anything anyway, is never another user.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/disk.h"

// The extended attribute that holds a file's access list.
inline constexpr char kAccessListName[] = "system.posix_acl_access";

// One entry of an access list, as the system stores it.
struct AccessEntry {
  uint16_t tag;
  uint16_t permissions;
  uint32_t id;
};

inline constexpr uint16_t kAccessOwner = 0x01;
inline constexpr uint16_t kAccessUser = 0x02;
inline constexpr uint16_t kAccessOwningGroup = 0x04;
inline constexpr uint16_t kAccessGroup = 0x08;
inline constexpr uint16_t kAccessMask = 0x10;
inline constexpr uint16_t kAccessOthers = 0x20;

// What a folder's judgement rests on.
struct FolderFacts {
  uid_t owner;
  mode_t mode;                          // the permission bits, the sticky bit among them
  uid_t user;                           // who runs the job
  std::vector<AccessEntry> accessList;  // empty when it has none
};

// A user's name for the reasons, empty when none is known.
using UserNamer = std::string (*)(uid_t id);

FolderJudgement JudgeFolder(const FolderFacts& folder, UserNamer nameOf);
// The folder open at `folderFd`, with the system's user names; a folder
// that cannot be examined cannot be vouched for.
FolderJudgement JudgeFolder(int folderFd);

// The stored bytes of an access list (the extended attribute's value) as
// its entries; false when they are none.
bool ParseAccessList(const std::string& stored, std::vector<AccessEntry>* entries);
