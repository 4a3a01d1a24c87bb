#include "support/attacker.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

struct stat StatusOf(const std::string& path) {
  struct stat info {};
  lstat(path.c_str(), &info);
  return info;
}

Attacker::Attacker(const std::function<bool()>& attack, const std::function<bool()>& prepare) {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
    if (!prepare()) _exit(3);
    if (write(ready[1], "r", 1) != 1) _exit(4);
    close(ready[1]);
    for (int round = 0; round < 50000000; ++round) {
      if (attack()) _exit(0);
    }
    _exit(1);
  }
  close(ready[1]);
  char byte = 0;
  ready_ = pid_ > 0 && read(ready[0], &byte, 1) == 1;
  close(ready[0]);
}

Attacker::~Attacker() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

FolderWatch::~FolderWatch() {
  if (fd_ >= 0) close(fd_);
}

bool FolderWatch::Start(const std::string& folder, uint32_t events, Waiting waiting) {
  fd_ = inotify_init1(IN_CLOEXEC | (waiting == Waiting::kSpin ? IN_NONBLOCK : 0));
  return fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), events) >= 0;
}

bool FolderWatch::Saw(const std::string& name) {
  alignas(struct inotify_event) char buffer[4096];
  const ssize_t got = read(fd_, buffer, sizeof buffer);
  bool seen = false;
  for (ssize_t at = 0; at < got;) {
    struct inotify_event event;
    std::memcpy(&event, buffer + at, sizeof event);
    const char* eventName = buffer + at + sizeof event;
    if (event.len > 0 && name == eventName) seen = true;
    at += static_cast<ssize_t>(sizeof event + event.len);
  }
  return seen;
}

bool Exchange(const std::string& one, const std::string& other) {
  return renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0;
}

void RacedJob::SetUp() {
  if (geteuid() != 0) GTEST_SKIP() << "only root can race as another user";
  ASSERT_EQ(chmod(dir.path().c_str(), 0711), 0);
  ASSERT_EQ(mkdir(safe.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
}

void RacedJob::ResetVictim(mode_t mode) {
  victimMode_ = mode;
  WriteFile(victim, "VICTIM");
  ASSERT_EQ(chmod(victim.c_str(), mode), 0);
  struct timespec old[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, victim.c_str(), old, 0), 0);
}

void RacedJob::ShareFolder(mode_t mode, gid_t group) {
  ASSERT_EQ(chown(shared.c_str(), 0, group), 0);
  ASSERT_EQ(chmod(shared.c_str(), mode), 0);
}

void RacedJob::EmptySharedFolder() {
  for (const std::string& name : Entries(shared)) unlink((shared + "/" + name).c_str());
}

void RacedJob::ExpectVictimUntouched() {
  const struct stat info = StatusOf(victim);
  const std::string held = ReadFile(victim);
  // Not shown: it may hold megabytes of another file.
  EXPECT_TRUE(held == "VICTIM") << "the victim holds " << held.size() << " other bytes";
  EXPECT_EQ(info.st_uid, 0u);
  EXPECT_EQ(info.st_mode & 07777, victimMode_);
  EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);
}
