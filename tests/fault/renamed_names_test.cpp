// Another user who may write the folder of a name the job uses swaps what
// the name holds while root's job runs: the job's bytes, owner and mode
// never become his, a link of his never leads the job to a file of root's,
// and none of root's bytes reach a file of his.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "e2e/job_run.h"
#include "support/attacker.h"

namespace {

constexpr uid_t kRoot = 0;
constexpr gid_t kRootGroup = 0;

class RenamedNames : public RacedJob {
 protected:
  // A file with the bytes, owner and mode given.
  static void PutFile(const std::string& path, const std::string& bytes, uid_t owner, mode_t mode) {
    WriteFile(path, bytes);
    ASSERT_EQ(chown(path.c_str(), owner, owner), 0);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
  }
  RunResult ReplaceTheSecretRaced();
  // The window before the rename, raced 100 times, with the source at `source`.
  void MeasureWindow(const std::string& source);
  // Nothing left of the try before, nor a temporary file in root's folder.
  void ClearFolders() {
    EmptySharedFolder();
    unlink(temporary.c_str());
  }
  // The job, with nobody racing it; he is gone before the files are looked at.
  static RunResult RunRaced(const std::vector<std::string>& arguments, const std::string& folder,
                            const std::string& input, const std::function<bool()>& attack,
                            const std::function<bool()>& prepare) {
    Attacker attacker(attack, prepare);
    EXPECT_TRUE(attacker.Ready()) << "nobody could not start his attack";
    return RunProgram(ZUPLAN_BINARY, arguments, folder, input);
  }
  // Root's alone: a regular file of root's that only root may read.
  static bool Private(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_uid == 0 && (info.st_mode & 07777) == 0600;
  }
  // Whether a file in the shared folder holds one of `roots` and anyone
  // besides root may reach it.
  bool GivenAway(const std::vector<std::string>& roots) const {
    for (const std::string& name : Entries(shared)) {
      const std::string path = shared + "/" + name;
      const struct stat info = StatusOf(path);
      if (!S_ISREG(info.st_mode) || Private(info)) continue;
      for (const std::string& bytes : roots) {
        if (ReadFile(path) == bytes) return true;
      }
    }
    return false;
  }
  // Whether a file of root's alone in the shared folder holds `bytes`,
  // under whichever name the attacker left it.
  bool KeptPrivate(const std::string& bytes) const {
    for (const std::string& name : Entries(shared)) {
      const std::string path = shared + "/" + name;
      if (Private(StatusOf(path)) && ReadFile(path) == bytes) return true;
    }
    return false;
  }

  const std::string temporary = safe + "/" + kTemporary;
  const std::string secretBytes = PatternBytes(4u << 20, 7);
  const std::string secret = shared + "/secret";
  // Nobody's own file, his to swap in for one of root's.
  const std::string mine = shared + "/mine";
};

// As soon as the job reads the secret, nobody gives its name his own file.
std::function<bool()> SwapOnRead(FolderWatch& watch, const std::string& read,
                                 const std::string& own) {
  return [&watch, read, own] {
    return watch.Saw(read.substr(read.rfind('/') + 1)) && Exchange(own, read);
  };
}

// Root's 0600 secret in the shared folder replaced by its piece from byte
// 1, from root's own folder; at the job's first read nobody gives the
// secret's name his own 0666 file.
RunResult RenamedNames::ReplaceTheSecretRaced() {
  ClearFolders();
  PutFile(secret, secretBytes, kRoot, 0600);
  PutFile(mine, "MINE", kNobody, 0666);
  FolderWatch watch;
  return RunRaced({secret, secret, "1", "0"}, safe, "S", SwapOnRead(watch, secret, mine),
                  [&] { return watch.Start(shared, IN_ACCESS); });
}

// The job replaces its source by name: whoever may move files in the
// source's folder could put his own file under the name meanwhile. A folder
// others may write, not sticky, is refused before the piece is made.
TEST_F(RenamedNames, ASourceFolderOthersMayWriteIsRefused) {
  ShareFolder(0777, kRootGroup);
  int refused = 0;
  int givenAway = 0;
  int tries = 0;
  for (; tries < kTries && !TimeIsUp(); ++tries) {
    RunResult run = ReplaceTheSecretRaced();
    EXPECT_EQ(run.exitCode, 4) << Shown(run);
    EXPECT_NE(run.err.find(shared), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("may write"), std::string::npos) << run.err;
    EXPECT_FALSE(FileExists(temporary));
    EXPECT_TRUE(Private(StatusOf(secret)) && ReadFile(secret) == secretBytes);
    const bool lost = GivenAway({secretBytes, secretBytes.substr(1)});
    EXPECT_FALSE(lost);
    if (run.exitCode == 4) ++refused;
    if (lost) ++givenAway;
  }
  std::printf("refused in %d, root's bytes given to nobody in %d, of %d tries\n", refused,
              givenAway, tries);
}

// In a folder the group may write, the piece that replaces the source is
// root's and the source's mode, whoever's file has the source's name by
// then; or the job ends with error 7 and the secret stays root's alone.
TEST_F(RenamedNames, ThePieceNeverTakesTheOwnerOfAFileSwappedInForTheSource) {
  ShareFolder(0770, kNobody);
  int completed = 0;
  int caught = 0;
  int givenAway = 0;
  int swapped = 0;
  int tries = 0;
  for (; tries < kTries && !TimeIsUp(); ++tries) {
    RunResult run = ReplaceTheSecretRaced();
    if (StatusOf(mine).st_uid == 0) ++swapped;
    if (run.exitCode == 0) {
      ++completed;
      EXPECT_NE(run.out.find(kCompletion), std::string::npos) << Shown(run);
      // A swap that came only after the job (on a busy machine) moved the
      // piece itself to nobody's spare name.
      const std::string piece = StatusOf(secret).st_uid == 0 ? secret : mine;
      EXPECT_TRUE(Private(StatusOf(piece)) && ReadFile(piece) == secretBytes.substr(1))
          << "completed, but the piece is not root's alone";
    } else {
      ++caught;
      EXPECT_EQ(run.exitCode, 7) << Shown(run);
      EXPECT_EQ(run.out.find(kCompletion), std::string::npos) << Shown(run);
      EXPECT_TRUE(KeptPrivate(secretBytes)) << "the secret is not as it was";
    }
    const bool lost = GivenAway({secretBytes, secretBytes.substr(1)});
    EXPECT_FALSE(lost);
    if (lost) ++givenAway;
  }
  std::printf(
      "completed %d, error 7 %d, root's bytes given to nobody in %d, the source's name swapped in "
      "%d, of %d tries\n",
      completed, caught, givenAway, swapped, tries);
  EXPECT_GT(swapped, 0) << "the attack never reached the job";
}

// Root trims a file of nobody's; as the job reads it, nobody puts a link to
// a set-user-ID program of root's under its name. The piece must never
// become a program that runs as root.
TEST_F(RenamedNames, ALinkUnderTheSourceNameHandsOverNoSetUserId) {
  ShareFolder(0770, kNobody);
  const std::string program = safe + "/program";
  const std::string upload = shared + "/upload";
  const std::string link = shared + "/link";
  const std::string uploadBytes = PatternBytes(4u << 20, 9);
  int completed = 0;
  int handedOver = 0;
  int swapped = 0;
  int tries = 0;
  for (; tries < kTries && !TimeIsUp(); ++tries) {
    ClearFolders();
    PutFile(program, "ROOT PROGRAM", kRoot, 04755);
    SetModificationTime(program, 1000000000, 0);
    PutFile(upload, uploadBytes, kNobody, 0644);
    FolderWatch watch;
    RunResult run =
        RunRaced({upload, upload, "2", "0"}, safe, "S", SwapOnRead(watch, upload, link), [&] {
          return symlink(program.c_str(), link.c_str()) == 0 && watch.Start(shared, IN_ACCESS);
        });
    if (S_ISREG(StatusOf(link).st_mode)) ++swapped;
    if (run.exitCode == 0) ++completed;
    bool setUserId = false;
    for (const std::string& name : Entries(shared)) {
      const struct stat info = StatusOf(shared + "/" + name);
      if (S_ISREG(info.st_mode) && info.st_uid == 0 && (info.st_mode & (S_ISUID | S_ISGID))) {
        setUserId = true;
      }
    }
    EXPECT_FALSE(setUserId) << "try " << tries;
    if (setUserId) ++handedOver;
    const struct stat untouched = StatusOf(program);
    EXPECT_EQ(ReadFile(program), "ROOT PROGRAM");
    EXPECT_EQ(untouched.st_uid, 0u);
    EXPECT_EQ(untouched.st_mode & 07777, 04755u);
    EXPECT_EQ(untouched.st_mtim.tv_sec, 1000000000);
  }
  std::printf(
      "completed %d, a set-user-ID file of root's with nobody's bytes in %d, the link under the "
      "source's name in %d, of %d tries\n",
      completed, handedOver, swapped, tries);
  EXPECT_GT(swapped, 0) << "the attack never reached the job";
}

// The in-place road names its file again and again: nobody turns the name
// into his link to a file of root's and back, all the time the job runs.
// The job works on his file or refuses it, and never reaches root's.
struct InPlaceCase : NamedCase {
  mode_t folderMode;
  gid_t folderGroup;
  std::vector<std::string> arguments;
};

class FlippedName : public RacedJob, public ::testing::WithParamInterface<InPlaceCase> {};

TEST_P(FlippedName, NeverLeadsTheJobToRootsFile) {
  constexpr int kFlipTries = 50;
  const InPlaceCase& c = GetParam();
  ShareFolder(c.folderMode, c.folderGroup);
  const std::string upload = shared + "/upload";
  const std::string spare = shared + "/spare";
  const std::string hisBytes = PatternBytes(256u << 10, 3);
  int completed = 0;
  int refused = 0;
  int overwritten = 0;
  int copiedOut = 0;
  int cut = 0;
  int tries = 0;
  for (; tries < kFlipTries && !TimeIsUp(); ++tries) {
    EmptySharedFolder();
    ResetVictim(0600);
    WriteFile(upload, hisBytes);
    ASSERT_EQ(chown(upload.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(upload.c_str(), 0644), 0);
    RunResult run;
    {
      Attacker attacker(
          [&] {
            Exchange(upload, spare);
            return false;
          },
          [&] { return symlink(victim.c_str(), spare.c_str()) == 0; });
      ASSERT_TRUE(attacker.Ready());
      run = RunProgram(ZUPLAN_BINARY, c.arguments, shared);
    }
    // His file, under whichever of the two names the flipping left it.
    const std::string hisFile = S_ISREG(StatusOf(upload).st_mode) ? upload : spare;
    const std::string held = ReadFile(hisFile);
    const std::string rootHolds = ReadFile(victim);
    if (rootHolds == "CTIM") ++cut;
    else if (rootHolds != "VICTIM") ++overwritten;
    const bool onlyHis = held == hisBytes || held == hisBytes.substr(2);
    if (!onlyHis) ++copiedOut;
    ExpectVictimUntouched();
    EXPECT_TRUE(onlyHis) << "his file holds root's bytes";
    EXPECT_EQ(StatusOf(hisFile).st_uid, kNobody);
    if (run.exitCode == 0) {
      ++completed;
      EXPECT_TRUE(held == hisBytes.substr(2)) << "completed, but his file is not his piece";
    } else if (run.exitCode == 2 || (run.exitCode == 4 && c.arguments[0] != c.arguments[1])) {
      // His link refused as the source, or (a second name) as the destination.
      ++refused;
      EXPECT_TRUE(held == hisBytes) << "refused, but his file changed";
      EXPECT_NE(run.err.find("a symbolic link that another user made, not followed"),
                std::string::npos)
          << run.err;
    } else {
      ADD_FAILURE() << "neither completed nor refused: " << Shown(run);
    }
  }
  std::printf(
      "exit 0 in %d, exit 2 or 4 (his link refused) in %d; root's file overwritten with his bytes "
      "%d, "
      "root's bytes in his file %d, root's file cut to its own piece %d, of %d tries\n",
      completed, refused, overwritten, copiedOut, cut, tries);
}

INSTANTIATE_TEST_SUITE_P(Roads, FlippedName,
                         ::testing::Values(InPlaceCase{{"OneNameInAFolderOthersMayWrite"},
                                                       0777,
                                                       kRootGroup,
                                                       {"upload", "upload", "2", "0", "/S", "/P"}},
                                           InPlaceCase{{"TwoNamesInAFolderOthersMayWrite"},
                                                       0777,
                                                       kRootGroup,
                                                       {"upload", "./upload", "2", "0", "/P"}},
                                           InPlaceCase{{"OneNameInAGroupFolder"},
                                                       0770,
                                                       kNobody,
                                                       {"upload", "upload", "2", "0", "/S", "/P"}},
                                           InPlaceCase{{"TwoNamesInAGroupFolder"},
                                                       0770,
                                                       kNobody,
                                                       {"upload", "./upload", "2", "0", "/P"}}),
                         CaseName());

// The window the job leaves itself between its last look at the temporary
// file and the rename: nobody, asking for the folder's events all the time,
// swaps his own file in with one call as soon as the job begins to give the
// temporary file its permissions, just before the rename. Measured: a swap
// that lands in the window is still told (error 7), never reported as done.
void RenamedNames::MeasureWindow(const std::string& source) {
  constexpr int kWindowTries = 100;
  ShareFolder(0770, kNobody);
  const std::string named = shared + "/" + kTemporary;
  int completed = 0;
  int caught = 0;
  int landed = 0;
  int tries = 0;
  for (; tries < kWindowTries && !TimeIsUp(); ++tries) {
    ClearFolders();
    unlink(source.c_str());
    PutFile(source, secretBytes, kRoot, 0640);
    PutFile(mine, "MINE", kNobody, 0644);
    FolderWatch watch;
    RunResult run = RunRaced(
        {source, source, "1", "0"}, shared, "S",
        [&] { return watch.Saw(kTemporary) && Exchange(mine, named); },
        [&] {
          return watch.Start(shared, IN_ATTRIB | IN_CLOSE_WRITE, FolderWatch::Waiting::kSpin);
        });
    const struct stat info = StatusOf(source);
    const bool roots = S_ISREG(info.st_mode) && info.st_uid == 0;
    if (run.exitCode == 0) {
      ++completed;
      EXPECT_TRUE(roots && (info.st_mode & 07777) == 0640 &&
                  ReadFile(source) == secretBytes.substr(1))
          << "completed, but the source is not root's piece";
      // Nor does he keep a second name of it.
      const struct stat his = StatusOf(mine);
      EXPECT_FALSE(his.st_ino == info.st_ino && his.st_dev == info.st_dev)
          << "completed, but nobody holds a second name of the piece";
    } else if (roots) {
      ++caught;
      EXPECT_EQ(run.exitCode, 7) << Shown(run);
      EXPECT_TRUE((info.st_mode & 07777) == 0640 && ReadFile(source) == secretBytes);
    } else {
      ++landed;
      EXPECT_EQ(run.exitCode, 7) << Shown(run);
      // The job's bytes, where nobody moved them, are root's alone again.
      EXPECT_TRUE(Private(StatusOf(mine)));
    }
    EXPECT_EQ(run.exitCode == 0, run.out.find(kCompletion) != std::string::npos) << Shown(run);
  }
  std::printf(
      "completed with root's piece %d, caught before the rename %d, landed after the check (the "
      "source's name holds nobody's file) %d, of %d tries\n",
      completed, caught, landed, tries);
}

// The source in root's own folder: the piece takes a name beside it by its
// handle before it is given anything, so nobody sees nothing to act on.
TEST_F(RenamedNames, ASwapJustBeforeTheRenameIsNeverReportedAsDone) {
  MeasureWindow(safe + "/secret");
}

// The source in the shared folder itself, where the piece is renamed by
// name: nobody, who may write the folder, may put his file there anyway.
TEST_F(RenamedNames, ASwapInTheSourcesOwnFolderIsNeverReportedAsDone) {
  MeasureWindow(shared + "/secret");
}

}  // namespace
