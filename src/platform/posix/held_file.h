// A file the program holds open, and how a call reaches it: through its
// descriptor, or, for one found without being opened (O_PATH), which takes
// no call on its descriptor but fstat, through its name under /proc, which
// leads to that very file whatever has become of its other names.
#pragma once

#include <sys/types.h>

#include <string>

struct HeldFile {
  int fd;
  std::string handleName;  // empty for a file opened to be read or written
};

HeldFile Held(int fd);

// Each gives what its system call gives, or 0 and the system's error.
ssize_t GetValue(const HeldFile& file, const char* attribute, void* value, size_t size);
int SetValue(const HeldFile& file, const char* attribute, const void* value, size_t size);
int RemoveValue(const HeldFile& file, const char* attribute);
int ChangeMode(const HeldFile& file, mode_t mode);

// An extended attribute's whole value, however long: measured first, then
// read, and measured again (into at least twice the room) should it have
// grown in between. 0, or the system's error (ENODATA where there is none).
int ReadValue(const HeldFile& file, const char* attribute, std::string* value);
// The names of the file's extended attributes, each ended by a NUL; none
// where they cannot be listed.
std::string ValueNames(const HeldFile& file);
