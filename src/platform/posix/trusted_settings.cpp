/*
 * Opens a settings file only when neither it nor a folder above it can be changed by users other
 * than root and the one running the program. OpenTrustedSettingsFile resolves the folder part of
 * the name, then walks down from the root, one descriptor at a time, judging what each descriptor
 * refers to. Distrust turns the verdict of JudgeHolder, which looks only at owner and mode bits,
 * into words for the user.
 */
#include "platform/posix/trusted_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/posix/user_names.h"
#include "platform/program_end.h"

namespace {

// The empty name is ruled out first, or two failed lookups would compare equal.
bool GroupIsUsersOwn(gid_t group, uid_t user) {
  const std::string owner = UserName(user);
  return !owner.empty() && owner == GroupName(group) && !GroupListsMembers(group);
}

// Why the file or folder examined cannot be trusted; empty when it can.
std::string Distrust(const struct stat& info, uid_t runningUser) {
  const bool folder = S_ISDIR(info.st_mode);
  const bool groupWrites = (info.st_mode & S_IWGRP) != 0;
  const Holder holder{info.st_uid, info.st_mode & 07777, folder,
                      groupWrites && GroupIsUsersOwn(info.st_gid, info.st_uid)};
  switch (JudgeHolder(holder, runningUser)) {
    case Trust::kTrusted: return "";
    case Trust::kAnotherOwner: {
      const std::string running = UserName(runningUser);
      return "belongs to user " + UserShown(info.st_uid) + ", not to " +
             (running.empty() ? "user " + std::to_string(runningUser) : running);
    }
    case Trust::kOthersMayWrite: return "may be written by others";
    case Trust::kSharedGroupMayWrite:
      return "may be written by group " + GroupShown(info.st_gid) + ", not its owner's own";
  }
  return "cannot be judged";
}

std::string RealPath(const std::string& path, int* error) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) {
    *error = errno;
    return "";
  }
  std::string result = real;
  std::free(real);  // NOLINT(cppcoreguidelines-no-malloc): realpath's own buffer
  *error = 0;
  return result;
}

// The names of the folders on the path, in order from the root's.
std::vector<std::string> Components(const std::string& path) {
  // Empty pieces between slashes are skipped: "/etc//opt" gives "etc" and "opt", and "/" gives
  // none.
  std::vector<std::string> names;
  size_t at = 0;
  while (at < path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    if (end > at) names.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

}  // namespace

Trust JudgeHolder(const Holder& holder, uid_t runningUser) {
  if (holder.owner != runningUser && holder.owner != 0) return Trust::kAnotherOwner;
  // In a sticky folder others may add entries but not rename or remove those of another owner, so
  // its write bits don't count: root's folder with mode 1777 passes, with 0777 it is
  // kOthersMayWrite.
  if (holder.folder && (holder.mode & S_ISVTX)) return Trust::kTrusted;
  if (holder.mode & S_IWOTH) return Trust::kOthersMayWrite;
  if ((holder.mode & S_IWGRP) && !holder.groupIsOwners) return Trust::kSharedGroupMayWrite;
  return Trust::kTrusted;
}

// On 0 the caller owns the descriptor in *file; *why is written only when a judgement refuses the
// file.
int OpenTrustedSettingsFile(const std::string& name, int* file, std::string* why) {
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) return EINVAL;
  const std::string leaf = name.substr(slash + 1);
  int error = 0;
  const std::string folder = RealPath(slash == 0 ? "/" : name.substr(0, slash), &error);
  if (error != 0) return error;

  const uid_t runningUser = ::geteuid();
  // The first folder on the way that cannot be trusted, and why; the walk
  // goes on, so that only a file that is there is told of.
  std::string distrust;
  std::string walked;
  int at = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (at < 0) return errno;
  auto judge = [&](const std::string& path) {
    struct stat info;
    // The first reason found, nearest the root, is kept.
    if (!distrust.empty()) return;
    if (::fstat(at, &info) != 0) distrust = "cannot be examined: " + SystemErrorText(errno);
    else distrust = Distrust(info, runningUser);
    if (!distrust.empty()) distrust = "the folder " + path + " above it " + distrust;
  };
  judge("/");
  for (const std::string& component : Components(folder)) {
    // Opening relative to the folder just judged means that a path renamed meanwhile cannot swap
    // in another. RealPath has resolved the links, so one met here appeared since and fails the
    // open.
    int next = ::openat(at, component.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(at);
    if (next < 0) return errno;
    at = next;
    walked += "/" + component;
    judge(walked);
  }
  // Without O_NONBLOCK a FIFO of this name would hold the open until a writer came; the check for
  // a regular file then turns it away.
  int fd = ::openat(at, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  error = errno;
  ::close(at);
  if (fd < 0) return error;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return EINVAL;
  }
  if (distrust.empty()) distrust = Distrust(info, runningUser);
  if (!distrust.empty()) {
    ::close(fd);
    *why = distrust;
    return EPERM;
  }
  *file = fd;
  return 0;
}
