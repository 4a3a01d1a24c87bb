// Who may reach a file: its owner and access list, as the job needs them
// for the temporary file that takes the source's place.
#pragma once

#include <windows.h>

#include <string>

// Security attributes that let the user alone reach a new file; `valid`
// false when they cannot be built (the file then gets its folder's).
class OwnerOnlyAccess {
 public:
  OwnerOnlyAccess();
  ~OwnerOnlyAccess();
  OwnerOnlyAccess(const OwnerOnlyAccess&) = delete;
  OwnerOnlyAccess& operator=(const OwnerOnlyAccess&) = delete;
  SECURITY_ATTRIBUTES* Attributes() { return valid_ ? &attributes_ : nullptr; }

 private:
  bool valid_ = false;
  SECURITY_ATTRIBUTES attributes_{};
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

// Whether the open file belongs to whoever runs the program (the user, or
// the group an elevated user's files get as owner).
bool OwnedByUser(HANDLE file);

// The access list of the open file `from` (open with READ_CONTROL) given
// to the open file `to` (open with WRITE_DAC), and its owner and group
// where the user may set them. Whatever cannot be set is passed over.
void CopyAccess(HANDLE from, HANDLE to);

// The open file (open with WRITE_DAC) reachable by the user alone again,
// and his own where he may take it.
void MakeUsersAlone(HANDLE file);
