/*
 * Turns user and group numbers into text through the reentrant lookups getpwuid_r and getgrgid_r,
 * which share one retry loop over a buffer the caller owns. A failed lookup and a missing entry
 * look alike to callers: both give an empty name, which is then shown as the bare number.
 */
#include "platform/posix/user_names.h"

#include <grp.h>
#include <pwd.h>

#include <cerrno>
#include <vector>

namespace {

// The database's entry of a user or group, in a buffer as large as it
// needs; false when there is none.
template <typename Entry, typename Lookup>
bool LookUp(Lookup lookup, Entry* entry, std::vector<char>* buffer) {
  buffer->resize(1024);
  for (;;) {
    Entry* found = nullptr;
    const int error = lookup(entry, buffer->data(), buffer->size(), &found);
    if (error != ERANGE) return error == 0 && found != nullptr;
    // ERANGE means the buffer was too small, so it doubles from 1024 bytes; an entry that does not
    // fit in 1 MiB counts as not found.
    if (buffer->size() >= (1u << 20)) return false;
    buffer->resize(buffer->size() * 2);
  }
}

bool LookUpGroup(gid_t group, struct group* entry, std::vector<char>* buffer) {
  return LookUp([group](struct group* e, char* b, size_t n,
                        struct group** found) { return ::getgrgid_r(group, e, b, n, found); },
                entry, buffer);
}

}  // namespace

std::string UserName(uid_t user) {
  struct passwd entry;
  // The entry's strings point into this buffer, so it must live until the name has been copied
  // into the result.
  std::vector<char> buffer;
  const bool known =
      LookUp([user](struct passwd* e, char* b, size_t n,
                    struct passwd** found) { return ::getpwuid_r(user, e, b, n, found); },
             &entry, &buffer);
  return known ? entry.pw_name : "";
}

std::string GroupName(gid_t group) {
  struct group entry;
  std::vector<char> buffer;
  return LookUpGroup(group, &entry, &buffer) ? entry.gr_name : "";
}

namespace {

std::string Shown(const std::string& name, unsigned id) {
  return name.empty() ? std::to_string(id) : name + " (" + std::to_string(id) + ")";
}

}  // namespace

std::string UserShown(uid_t user) { return Shown(UserName(user), user); }

std::string GroupShown(gid_t group) { return Shown(GroupName(group), group); }

bool GroupListsMembers(gid_t group) {
  struct group entry;
  std::vector<char> buffer;
  // The member list ends with a null pointer, so a null first element means an empty list.
  return LookUpGroup(group, &entry, &buffer) && entry.gr_mem != nullptr &&
         entry.gr_mem[0] != nullptr;
}
