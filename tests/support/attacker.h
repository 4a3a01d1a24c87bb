// Another local user racing a job that root runs: a process of the user
// nobody with plain calls of his own (renames, links, inotify), and the
// folders the job works among, one of root's alone and one he may write.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "support/files.h"

inline constexpr uid_t kNobody = 65534;
// How often a race is run, unless the time limit comes first.
inline constexpr int kTries = 40;
inline constexpr auto kTimeLimit = std::chrono::seconds(60);

// The name itself, a link not followed; all zeros when nothing has the name.
struct stat StatusOf(const std::string& path);

// A process of the user nobody, of his own group alone, that makes itself
// ready with `prepare`, then does `attack` again and again until it succeeds
// once or the job is over; killed and waited for when it goes. The functions
// run in that process, on its own copy of the test's memory.
class Attacker {
 public:
  explicit Attacker(
      const std::function<bool()>& attack,
      const std::function<bool()>& prepare = [] { return true; });
  ~Attacker();
  Attacker(const Attacker&) = delete;
  Attacker& operator=(const Attacker&) = delete;

  // It became nobody and was prepared before the constructor returned.
  bool Ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

// What a user who may read a folder learns of it as it happens: the inotify
// events of the names in it. Started and read by the attacker alone, who
// sleeps until events come, or asks again and again (kSpin) so as to lose
// no moment to waking up.
class FolderWatch {
 public:
  enum class Waiting { kSleep, kSpin };
  FolderWatch() = default;
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  bool Start(const std::string& folder, uint32_t events, Waiting waiting = Waiting::kSleep);
  // Whether one of the next events is about `name`; spinning, false at once
  // when none has come.
  bool Saw(const std::string& name);

 private:
  int fd_ = -1;
};

// Gives each of the two names the other's file, in one step.
bool Exchange(const std::string& one, const std::string& other);

// Root's files in a folder of root's alone ("safe"), and a folder that
// nobody may write in the way the test says ("shared").
class RacedJob : public ::testing::Test {
 protected:
  void SetUp() override;
  // A file of root's that an attacker's link may name, as it was before
  // each try.
  void ResetVictim(mode_t mode = 0444);
  // Who may write the shared folder besides root.
  void ShareFolder(mode_t mode, gid_t group);
  // Nothing left in the shared folder from the try before.
  void EmptySharedFolder();
  void ExpectVictimUntouched();
  bool TimeIsUp() const { return std::chrono::steady_clock::now() - start_ > kTimeLimit; }

  TempDir dir;
  const std::string safe = dir / "safe";
  const std::string shared = dir / "shared";
  const std::string victim = dir / "safe/victim";

 private:
  mode_t victimMode_ = 0444;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
