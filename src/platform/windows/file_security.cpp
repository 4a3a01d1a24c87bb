/*
 * Builds, compares and replaces the owner and access list of open files through the Windows
 * security calls. The identity comes from the process token, read afresh on each use, and the
 * owner-only list is built as descriptor text that the system converts. MakeUsersAlone borrows
 * that list from a temporary OwnerOnlyAccess, so a new file and an existing one get the same
 * single entry. Failures give null, false or an unchanged file, not an error to the caller.
 */
#include "platform/windows/file_security.h"

#include <aclapi.h>
#include <sddl.h>

#include <vector>

namespace {

// The process token's user and default owner; empty when unknown.
std::vector<BYTE> TokenPart(TOKEN_INFORMATION_CLASS part) {
  HANDLE token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  // Asked without a buffer, the call fails but reports the size needed; the second call fills the
  // buffer.
  GetTokenInformation(token, part, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  if (size == 0 || !GetTokenInformation(token, part, buffer.data(), size, &size)) buffer.clear();
  CloseHandle(token);
  return buffer;
}

// The SID lies inside `buffer`, so the buffer must outlive each use of the pointer.
PSID UserSid(std::vector<BYTE>& buffer) {
  return buffer.empty() ? nullptr : reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
}

PSID OwnerSid(std::vector<BYTE>& buffer) {
  return buffer.empty() ? nullptr : reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner;
}

}  // namespace

OwnerOnlyAccess::OwnerOnlyAccess() {
  std::vector<BYTE> user = TokenPart(TokenUser);
  LPWSTR sid = nullptr;
  // Leaving early keeps `valid_` false, so Attributes() gives null.
  if (!UserSid(user) || !ConvertSidToStringSidW(UserSid(user), &sid)) return;
  // A protected list with one entry: all access for the user.
  std::wstring text = L"D:P(A;;FA;;;" + std::wstring(sid) + L")";
  LocalFree(sid);
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1,
                                                            &descriptor_, nullptr)) {
    descriptor_ = nullptr;
    return;
  }
  attributes_.nLength = sizeof attributes_;
  // The attributes only point at the descriptor, so they hold good no longer than this object.
  attributes_.lpSecurityDescriptor = descriptor_;
  attributes_.bInheritHandle = FALSE;
  valid_ = true;
}

OwnerOnlyAccess::~OwnerOnlyAccess() {
  if (descriptor_) LocalFree(descriptor_);
}

bool OwnedByUser(HANDLE file) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                      nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  std::vector<BYTE> user = TokenPart(TokenUser);
  std::vector<BYTE> defaultOwner = TokenPart(TokenOwner);
  // An elevated user's file may belong to a group: the user's SID then differs, but the token's
  // default owner matches.
  bool owned = owner && ((UserSid(user) && EqualSid(owner, UserSid(user))) ||
                         (OwnerSid(defaultOwner) && EqualSid(owner, OwnerSid(defaultOwner))));
  // `owner` points into the descriptor, which is therefore freed only after the comparison.
  LocalFree(descriptor);
  return owned;
}

void CopyAccess(HANDLE from, HANDLE to) {
  PSID owner = nullptr;
  PSID group = nullptr;
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const SECURITY_INFORMATION wanted =
      OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  if (GetSecurityInfo(from, SE_FILE_OBJECT, wanted, &owner, &group, &list, nullptr, &descriptor) !=
      ERROR_SUCCESS) {
    return;
  }
  // Should the query fail, 0 remains and the list counts as unprotected.
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision;
  GetSecurityDescriptorControl(descriptor, &control, &revision);
  // A list that took nothing from its folder stays so; else it takes the
  // new folder's inherited entries.
  SECURITY_INFORMATION how =
      DACL_SECURITY_INFORMATION |
      ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                     : UNPROTECTED_DACL_SECURITY_INFORMATION);
  SetSecurityInfo(to, SE_FILE_OBJECT, how, nullptr, nullptr, list, nullptr);
  // Giving the file to its owner needs a privilege the user seldom has.
  SetSecurityInfo(to, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION,
                  owner, group, nullptr, nullptr);
  // Owner, group and list all lie in this one block, needed until both calls are done.
  LocalFree(descriptor);
}

void MakeUsersAlone(HANDLE file) {
  std::vector<BYTE> user = TokenPart(TokenUser);
  if (UserSid(user)) {
    SetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, UserSid(user), nullptr,
                    nullptr, nullptr);
  }
  // Must live to the end of the function: `list` points into its descriptor.
  OwnerOnlyAccess access;
  if (!access.Attributes()) return;
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL list = nullptr;
  if (!GetSecurityDescriptorDacl(access.Attributes()->lpSecurityDescriptor, &present, &list,
                                 &defaulted) ||
      !present) {
    return;
  }
  // The protected flag also drops the entries inherited from the folder, which would otherwise
  // still let others in.
  SetSecurityInfo(file, SE_FILE_OBJECT,
                  DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                  list, nullptr);
}
