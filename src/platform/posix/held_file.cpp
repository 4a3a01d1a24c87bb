/*
 * Reaches a held file either through its descriptor or through its /proc name. Held makes that
 * choice once, from the descriptor's flags, and the other functions follow it by testing whether
 * handleName is empty. Values and name lists of unknown length go through one shared loop that
 * measures, makes room and reads, and tries again if the data has outgrown the room.
 */
#include "platform/posix/held_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>

#include "platform/posix/handle_name.h"

namespace {

// When the flags can't be read the answer is false, so later calls go to the descriptor and report
// their own error.
bool FoundOnly(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_PATH) != 0;
}

// Calls `measure` (with nothing, then with room) until what it reads fits;
// 0 or the system's error.
template <typename Measure>
int ReadMeasured(Measure measure, std::string* bytes) {
  size_t room = 0;
  for (;;) {
    bytes->clear();
    const ssize_t size = measure(nullptr, 0);
    if (size < 0) return errno;
    // Read into no room at all, it would only be measured again.
    if (size == 0) return 0;
    // Room at least doubles on each further try. If 100 bytes were measured first and 120 the next
    // time, the second read gets 200, which leaves space for more growth.
    room = std::max(static_cast<size_t>(size), room * 2);
    bytes->resize(room);
    const ssize_t got = measure(bytes->data(), room);
    if (got >= 0) {
      // The data may have shrunk since it was measured, so the buffer is cut to what was read.
      bytes->resize(static_cast<size_t>(got));
      return 0;
    }
    // Only ERANGE means the room was too small and is worth another round; any other error ends
    // the loop with bytes empty.
    if (errno != ERANGE) {
      const int error = errno;
      bytes->clear();
      return error;
    }
  }
}

}  // namespace

HeldFile Held(int fd) { return HeldFile{fd, FoundOnly(fd) ? HandleName(fd) : std::string()}; }

ssize_t GetValue(const HeldFile& file, const char* attribute, void* value, size_t size) {
  return file.handleName.empty() ? ::fgetxattr(file.fd, attribute, value, size)
                                 : ::getxattr(file.handleName.c_str(), attribute, value, size);
}

int SetValue(const HeldFile& file, const char* attribute, const void* value, size_t size) {
  int result = file.handleName.empty()
                   ? ::fsetxattr(file.fd, attribute, value, size, 0)
                   : ::setxattr(file.handleName.c_str(), attribute, value, size, 0);
  return result == 0 ? 0 : errno;
}

int RemoveValue(const HeldFile& file, const char* attribute) {
  int result = file.handleName.empty() ? ::fremovexattr(file.fd, attribute)
                                       : ::removexattr(file.handleName.c_str(), attribute);
  return result == 0 ? 0 : errno;
}

int ChangeMode(const HeldFile& file, mode_t mode) {
  int result =
      file.handleName.empty() ? ::fchmod(file.fd, mode) : ::chmod(file.handleName.c_str(), mode);
  return result == 0 ? 0 : errno;
}

int ReadValue(const HeldFile& file, const char* attribute, std::string* value) {
  return ReadMeasured(
      [&](char* into, size_t size) { return GetValue(file, attribute, into, size); }, value);
}

std::string ValueNames(const HeldFile& file) {
  std::string names;
  const int error = ReadMeasured(
      [&](char* into, size_t size) {
        return file.handleName.empty() ? ::flistxattr(file.fd, into, size)
                                       : ::listxattr(file.handleName.c_str(), into, size);
      },
      &names);
  return error == 0 ? names : std::string();
}
