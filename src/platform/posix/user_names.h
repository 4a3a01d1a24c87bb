// The names the user database gives users and groups, for the lines that
// say whose a file or folder is.
#pragma once

#include <sys/types.h>

#include <string>

// Empty when the database names none.
std::string UserName(uid_t user);
std::string GroupName(gid_t group);
// "name (number)", or the number alone for one the database does not name.
std::string UserShown(uid_t user);
std::string GroupShown(gid_t group);
// Whether the group lists members of its own (beyond those whose primary
// group it is).
bool GroupListsMembers(gid_t group);
