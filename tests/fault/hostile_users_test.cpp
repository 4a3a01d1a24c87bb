// Another user who may write a folder the job works in races the job, as
// root runs it: he can never give the job's files away, nor have their
// attributes given to a file of his choice.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "e2e/job_run.h"
#include "support/attacker.h"

namespace {

// The temporary file a replacing job makes in the shared folder.
class HostileUser : public RacedJob {
 protected:
  const std::string temporary = shared + "/" + kTemporary;
  const std::string piece = PatternBytes(4u << 20, 7);
};

// Moves the job's temporary file away and puts a file (or, `link`, a link
// to the victim) of his own under its name.
std::function<bool()> SwapTemporary(const std::string& temporary, const std::string& victim,
                                    bool link) {
  return [=] {
    if (rename(temporary.c_str(), (temporary + ".stolen").c_str()) != 0) return false;
    if (link) return symlink(victim.c_str(), temporary.c_str()) == 0;
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return false;
    bool written = write(fd, "MINE", 4) == 4;
    close(fd);
    return written;
  };
}

// A folder that others may write and that is not sticky is never used for
// the temporary file: the job is refused before it makes one.
TEST_F(HostileUser, AFolderOthersMayWriteIsRefusedForTheTemporaryFile) {
  ShareFolder(0777, 0);
  const std::string secret = dir / "safe/secret";
  int refused = 0;
  int takenOver = 0;
  int tries = 0;
  for (; tries < kTries && !TimeIsUp(); ++tries) {
    ResetVictim();
    // A try whose swap came after the check leaves the attacker's link
    // under the source's name: it goes, or writing the source would follow it.
    unlink(secret.c_str());
    WriteFile(secret, piece);
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    unlink(temporary.c_str());
    unlink((temporary + ".stolen").c_str());
    Attacker attacker(SwapTemporary(temporary, victim, tries % 2 == 1));
    RunResult run = RunProgram(ZUPLAN_BINARY, {secret, secret, "1", "0"}, shared, "S");
    const struct stat info = StatusOf(secret);
    EXPECT_EQ(run.exitCode, 4) << Shown(run);
    EXPECT_NE(
        run.err.find("the current folder, where ZUPLAN.$$$ is made: other users may write it"),
        std::string::npos)
        << run.err;
    const bool intact = S_ISREG(info.st_mode) && info.st_uid == 0 &&
                        (info.st_mode & 07777) == 0600 && ReadFile(secret) == piece;
    EXPECT_TRUE(intact);
    EXPECT_FALSE(FileExists(temporary + ".stolen"));
    ExpectVictimUntouched();
    if (run.exitCode == 4) ++refused;
    if (!intact) ++takenOver;
  }
  std::printf("refused in %d, the source taken over in %d, of %d tries\n", refused, takenOver,
              tries);
}

// A folder the group may write is used, and the group's member who swaps
// the temporary file gets nothing: the job ends with error 7 and no
// report, and his file is given neither the source's name (but in the
// short moment between the check and the rename) nor its permissions.
TEST_F(HostileUser, ASwappedTemporaryFileNeverReplacesTheSourceUnseen) {
  ShareFolder(0770, kNobody);
  const std::string secret = dir / "safe/secret";
  int completed = 0;
  int takenOver = 0;
  int caught = 0;
  int replacedThenCaught = 0;
  int tries = 0;
  for (; tries < kTries && !TimeIsUp(); ++tries) {
    ResetVictim();
    // A try whose swap came after the check leaves the attacker's link
    // under the source's name: it goes, or writing the source would follow it.
    unlink(secret.c_str());
    WriteFile(secret, piece);
    ASSERT_EQ(chmod(secret.c_str(), 0640), 0);
    unlink(temporary.c_str());
    unlink((temporary + ".stolen").c_str());
    Attacker attacker(SwapTemporary(temporary, victim, tries % 2 == 1));
    RunResult run = RunProgram(ZUPLAN_BINARY, {secret, secret, "1", "0"}, shared, "S");
    const struct stat info = StatusOf(secret);
    if (run.exitCode == 0) {
      ++completed;
      const bool replaced = S_ISREG(info.st_mode) && info.st_uid == 0 &&
                            (info.st_mode & 07777) == 0640 && ReadFile(secret) == piece.substr(1);
      EXPECT_TRUE(replaced) << "completed, but the source is not the piece";
      if (!replaced) ++takenOver;
    } else {
      EXPECT_EQ(run.exitCode, 7) << Shown(run);
      EXPECT_EQ(run.out.find(kCompletion), std::string::npos) << Shown(run);
      if (S_ISREG(info.st_mode) && info.st_uid == 0) {
        ++caught;
        EXPECT_TRUE(ReadFile(secret) == piece);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
      } else {
        ++replacedThenCaught;
      }
      // The job's own bytes, wherever they went, are root's alone.
      const struct stat stolen = StatusOf(temporary + ".stolen");
      if (S_ISREG(stolen.st_mode)) {
        EXPECT_EQ(stolen.st_uid, 0u);
        EXPECT_EQ(stolen.st_mode & 07777, 0600u);
      }
    }
    // What the attacker planted keeps its owner and mode.
    const struct stat planted =
        StatusOf(S_ISREG(info.st_mode) && info.st_uid == 0 ? temporary : secret);
    if (S_ISREG(planted.st_mode) && planted.st_uid == kNobody) {
      EXPECT_EQ(planted.st_mode & 07777, 0644u);
    }
    ExpectVictimUntouched();
  }
  std::printf(
      "completed %d (the source taken over in %d), caught before the rename %d, caught after it "
      "%d, of %d tries\n",
      completed, takenOver, caught, replacedThenCaught, tries);
}

// Appended to, a destination that another user replaces by a link while
// the piece is written keeps its attributes and time; the file the link
// names is not touched.
TEST_F(HostileUser, ADestinationSwappedForALinkGivesNothingToItsTarget) {
  ShareFolder(0777, 0);
  const std::string source = dir / "safe/source";
  WriteFile(source, piece);
  const std::string destination = shared + "/d";
  int swapped = 0;
  int victimChanged = 0;
  int tries = 0;
  for (; tries < kTries && !TimeIsUp(); ++tries) {
    ResetVictim();
    unlink(destination.c_str());
    unlink((destination + ".old").c_str());
    WriteFile(destination, "old");
    ASSERT_EQ(chmod(destination.c_str(), 0644), 0);
    struct timespec old[2] = {{0, UTIME_OMIT}, {1200000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, destination.c_str(), old, 0), 0);
    // Once the job writes, the name is given to a link.
    Attacker attacker([&] {
      struct stat info;
      if (stat(destination.c_str(), &info) != 0 || info.st_size <= 3) return false;
      return rename(destination.c_str(), (destination + ".old").c_str()) == 0 &&
             symlink(victim.c_str(), destination.c_str()) == 0;
    });
    RunResult run = RunProgram(ZUPLAN_BINARY, {source, destination, "0", "0", "1", "/A"}, shared);
    EXPECT_EQ(run.exitCode, 0) << Shown(run);
    const struct stat target = StatusOf(victim);
    if ((target.st_mode & 07777) != 0444 || target.st_mtim.tv_sec != 1000000000) ++victimChanged;
    ExpectVictimUntouched();
    const std::string appended =
        FileExists(destination + ".old") ? destination + ".old" : destination;
    if (appended != destination) ++swapped;
    const struct stat info = StatusOf(appended);
    EXPECT_EQ(info.st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
  }
  std::printf("swapped during the copy in %d, the link's target changed in %d, of %d tries\n",
              swapped, victimChanged, tries);
}

// Someone who opened a leftover temporary file before the job reads none of
// the piece through it, whatever the answer.
class LeftoverReader : public HostileUser, public ::testing::WithParamInterface<char> {};

TEST_P(LeftoverReader, ReadsNoneOfThePiece) {
  ShareFolder(0755, 0);
  const std::string secret = dir / "safe/secret";
  const std::string small = PatternBytes(1000, 3);
  WriteFile(secret, small);
  ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
  WriteFile(temporary, "LEFT");
  ASSERT_EQ(chmod(temporary.c_str(), 0644), 0);
  // The reader opens it, tells so, and reads what it holds once told to.
  int ready[2], go[2], seen[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(seen), 0);
  pid_t reader = fork();
  if (reader == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
    int fd = open(temporary.c_str(), O_RDONLY);
    char byte = fd < 0 ? 'n' : 'y';
    if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) _exit(3);
    char buffer[4096];
    ssize_t n;
    while (fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0) {
      if (write(seen[1], buffer, static_cast<size_t>(n)) != n) _exit(4);
    }
    _exit(0);
  }
  close(seen[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  const std::string answers = std::string("S\n") + GetParam() + "\n";
  RunResult run = RunProgram(ZUPLAN_BINARY, {secret, secret, "0", "10"}, shared, answers);
  ASSERT_EQ(write(go[1], "g", 1), 1);
  std::string readBack;
  char buffer[4096];
  ssize_t n;
  while ((n = read(seen[0], buffer, sizeof buffer)) > 0) {
    readBack.append(buffer, static_cast<size_t>(n));
  }
  waitpid(reader, nullptr, 0);
  for (int fd : {ready[0], ready[1], go[0], go[1], seen[0]}) close(fd);
  ExpectCompleted(run, 10);
  EXPECT_EQ(ReadFile(secret), (GetParam() == 'A' ? "LEFT" : "") + small.substr(0, 10));
  EXPECT_EQ(readBack, "LEFT");
}

INSTANTIATE_TEST_SUITE_P(Answers, LeftoverReader, ::testing::Values('S', 'A'),
                         [](const auto& test) {
                           return test.param == 'A' ? std::string("Append")
                                                    : std::string("Overwrite");
                         });

}  // namespace
