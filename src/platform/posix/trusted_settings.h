// Whether a settings file in the user's folder may be read: only when it,
// and every folder on its way from the root, is the running user's or the
// administrator's and nobody else may write it. Otherwise another user (or
// a user whose HOME the administrator's command kept) could choose what the
// program reads, and so the letters of its switches and answers.
#pragma once

#include <sys/types.h>

#include <string>

// What a file or folder tells of who may have written it.
struct Holder {
  uid_t owner;
  mode_t mode;  // its permission bits and the sticky bit
  bool folder;
  // Its group is its owner's own: named as the owner, with no member listed
  // (as a system gives each user a group of their own).
  bool groupIsOwners;
};

enum class Trust {
  kTrusted,
  kAnotherOwner,
  kOthersMayWrite,
  kSharedGroupMayWrite,
};

// A sticky folder lets nobody move or remove another's names, and the one
// below it is judged in its turn: its writers do not count.
Trust JudgeHolder(const Holder& holder, uid_t runningUser);

// Opens the file `name` (an absolute path) for reading without waiting, a
// regular file only: each folder of its folder's real path is opened in turn from the
// root, never following a link, and judged by what was opened, then the
// file itself beneath the last one. 0 and the descriptor; EPERM and the
// reason in words when one of them cannot be trusted; else the system's
// error (ENOENT when there is no such file), EINVAL for no regular file.
int OpenTrustedSettingsFile(const std::string& name, int* file, std::string* why);
