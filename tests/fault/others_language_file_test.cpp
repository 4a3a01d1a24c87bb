// Root runs the program with another user's HOME kept (su without -, sudo
// -E): a language file that user may have written must not choose the
// letters of root's switches. One that swaps A and P would turn root's
// append into an overwrite; it is passed over, and told on standard error.
#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/files.h"
#include "support/language_fixture.h"
#include "support/named_case.h"
#include "support/scoped_variable.h"

namespace {

constexpr uid_t kNobody = 65534;

// The built-in file with the letters of the switches A and P swapped.
std::string SwappedSwitches() {
  std::string file = DefaultLanguageFixture();
  const size_t letters = file.rfind("A\r\nP\r\n");
  file.replace(letters, 6, "P\r\nA\r\n");
  return file;
}

std::string GroupNamed(gid_t group) {
  const struct group* entry = getgrgid(group);
  std::string name = entry != nullptr ? entry->gr_name : "";
  return name.empty() ? std::to_string(group) : name + " (" + std::to_string(group) + ")";
}

// A process of the user nobody that does `attack` until it is killed, or
// once when `once`; killed and waited for when it goes.
class Attacker {
 public:
  Attacker(const std::function<void()>& attack, bool once) {
    pid_ = fork();
    if (pid_ != 0) return;
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
    for (;;) {
      attack();
      if (once) _exit(0);
    }
  }
  // Until the attack, done once, is over.
  bool Finish() {
    int status = 0;
    bool done = waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    pid_ = -1;
    return done;
  }
  ~Attacker() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  Attacker(const Attacker&) = delete;
  Attacker& operator=(const Attacker&) = delete;

 private:
  pid_t pid_ = -1;
};

// The program as installed, its shared file with the built-in letters; a
// HOME whose settings file swaps A and P; root's log that /A appends to.
class OthersLanguageFile : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "only root can keep another user's HOME";
    ASSERT_EQ(chmod(dir.path().c_str(), 0711), 0);
    for (const char* folder :
         {"bin", "share", "share/zuplan", "home", "home/.config", "home/.config/zuplan"}) {
      ASSERT_EQ(mkdir((dir / folder).c_str(), 0755), 0);
    }
    WriteFile(dir / "share/zuplan/zuplan.LNG", DefaultLanguageFixture());
    program = CopyProgram(ZUPLAN_BINARY, dir / "bin");
    WriteFile(usersFile, SwappedSwitches());
    WriteFile(dir / "src.dat", "0123");
  }

  // The job `src.dat log.dat 0 0 /A` on a log holding "old".
  RunResult AppendToLog() {
    WriteFile(dir / "log.dat", "old");
    return RunProgram(program, {"src.dat", "log.dat", "0", "0", "/A"}, dir.path());
  }

  TempDir dir;
  std::string program;
  const std::string usersFile = dir / "home/.config/zuplan/zuplan.LNG";
};

// A change to one of the home's files or folders before the run.
struct Change {
  const char* path;  // below the test's folder
  uid_t owner;
  gid_t group;
  mode_t mode;
};

struct TrustCase : NamedCase {
  std::vector<Change> changes;
  bool throughConfigHome;  // XDG_CONFIG_HOME names the settings folder, else HOME
  // Where it is passed over: the folder named (empty: the file itself) and
  // why; no reason when the file is read.
  std::string untrusted;
  std::string reason;
};

class OthersLanguageFileTrust : public OthersLanguageFile,
                                public ::testing::WithParamInterface<TrustCase> {};

const std::string kNobodyOwns = "belongs to user nobody (65534), not to root";
constexpr const char* kHome = "home";
constexpr const char* kConfig = "home/.config";
constexpr const char* kFolder = "home/.config/zuplan";
constexpr const char* kFile = "home/.config/zuplan/zuplan.LNG";

TEST_P(OthersLanguageFileTrust, IsReadOnlyWhenNobodyElseMayHaveWrittenIt) {
  const TrustCase& c = GetParam();
  for (const Change& change : c.changes) {
    ASSERT_EQ(chown((dir / change.path).c_str(), change.owner, change.group), 0) << change.path;
    ASSERT_EQ(chmod((dir / change.path).c_str(), change.mode), 0) << change.path;
  }
  ScopedVariable home("HOME", (dir / kHome).c_str());
  ScopedVariable settings("XDG_CONFIG_HOME", c.throughConfigHome ? (dir / kConfig).c_str() : "");

  RunResult run = AppendToLog();
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  if (c.reason.empty()) {
    // The user's own letters: /A overwrites.
    EXPECT_EQ(ReadFile(dir / "log.dat"), "0123");
    EXPECT_EQ(run.err, "");
    return;
  }
  EXPECT_EQ(ReadFile(dir / "log.dat"), "old0123");
  const std::string where =
      c.untrusted.empty() ? "" : "the folder " + dir / c.untrusted + " above it ";
  const std::string line = "zuplan: " + usersFile + ": " + where + c.reason + "; passed over\n";
  EXPECT_EQ(run.err, line);
  // The help looks for the file again: it is still told once.
  RunResult help = RunProgram(program, {"/?"}, dir.path());
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("A: Si ya existe el fichero destino se le anexan"), std::string::npos);
  EXPECT_EQ(help.err, line);
  EXPECT_EQ(ReadFile(usersFile), SwappedSwitches());
}

INSTANTIATE_TEST_SUITE_P(
    Homes, OthersLanguageFileTrust,
    ::testing::Values(
        TrustCase{{"AllRoots"}, {}, false, "", ""},
        TrustCase{{"HomeOfNobody"},
                  {{kHome, kNobody, kNobody, 0755},
                   {kConfig, kNobody, kNobody, 0755},
                   {kFolder, kNobody, kNobody, 0755},
                   {kFile, kNobody, kNobody, 0644}},
                  false,
                  kHome,
                  kNobodyOwns},
        TrustCase{{"ConfigHomeOfNobody"},
                  {{kConfig, kNobody, kNobody, 0700},
                   {kFolder, kNobody, kNobody, 0700},
                   {kFile, kNobody, kNobody, 0600}},
                  true,
                  kConfig,
                  kNobodyOwns},
        TrustCase{{"FileOfNobody"}, {{kFile, kNobody, kNobody, 0644}}, false, "", kNobodyOwns},
        TrustCase{{"FolderOfNobodyFurtherUp"},
                  {{kHome, kNobody, kNobody, 0755}},
                  true,
                  kHome,
                  kNobodyOwns},
        TrustCase{{"FolderOthersMayWrite"},
                  {{kFolder, 0, 0, 0777}},
                  false,
                  kFolder,
                  "may be written by others"},
        TrustCase{
            {"FileOthersMayWrite"}, {{kFile, 0, 0, 0666}}, false, "", "may be written by others"},
        TrustCase{{"FolderOfTheOwnersOwnGroup"}, {{kFolder, 0, 0, 0775}}, false, "", ""},
        TrustCase{{"FolderOfASharedGroup"},
                  {{kFolder, 0, kNobody, 0775}},
                  false,
                  kFolder,
                  "may be written by group " + GroupNamed(kNobody) + ", not its owner's own"},
        // Others may add names there, but move or remove none of root's.
        TrustCase{{"StickyFolderOthersMayWrite"}, {{kConfig, 0, 0, 01777}}, false, "", ""}),
    CaseName());

// Nobody turns a link of his, on the way to the settings file, between a
// folder of root's and one of his own as fast as he can while root runs
// job after job: each run reads root's file or passes over his, never a
// file of his judged as root's.
TEST_F(OthersLanguageFile, ALinkTurnedBetweenTheJudgementAndTheOpenIsNeverFollowed) {
  for (const char* folder : {"trusted", "trusted/zuplan", "attic", "evil", "evil/zuplan"}) {
    ASSERT_EQ(mkdir((dir / folder).c_str(), 0755), 0);
  }
  WriteFile(dir / "trusted/zuplan/zuplan.LNG", DefaultLanguageFixture());
  WriteFile(dir / "evil/zuplan/zuplan.LNG", SwappedSwitches());
  for (const char* path : {"attic", "evil", "evil/zuplan", "evil/zuplan/zuplan.LNG"}) {
    ASSERT_EQ(chown((dir / path).c_str(), kNobody, kNobody), 0);
  }
  const std::string link = dir / "attic/cfg";
  const std::string turned = dir / "attic/cfg.new";
  const std::string targets[] = {dir / "trusted", dir / "evil"};
  ASSERT_EQ(symlink(targets[0].c_str(), link.c_str()), 0);
  ASSERT_EQ(lchown(link.c_str(), kNobody, kNobody), 0);
  ScopedVariable settings("XDG_CONFIG_HOME", link.c_str());
  const std::string passedOver = "zuplan: " + link + "/zuplan/zuplan.LNG: the folder " +
                                 dir / "evil" + " above it " + kNobodyOwns + "; passed over\n";
  int turns = 0;
  Attacker attacker(
      [&] {
        symlink(targets[++turns % 2].c_str(), turned.c_str());
        rename(turned.c_str(), link.c_str());
      },
      false);
  int readRoots = 0, passed = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int run = 0;
       run < 200 && std::chrono::steady_clock::now() - start < std::chrono::seconds(60); ++run) {
    RunResult job = AppendToLog();
    ASSERT_EQ(job.exitCode, 0) << job.out << job.err;
    ASSERT_EQ(ReadFile(dir / "log.dat"), "old0123") << "run " << run << ": " << job.err;
    if (job.err.empty()) ++readRoots;
    else if (job.err == passedOver) ++passed;
    else ADD_FAILURE() << job.err;
  }
  EXPECT_GT(readRoots + passed, 0);
  std::printf("runs reading root's file: %d, passing over nobody's: %d\n", readRoots, passed);
}

// Where the default file is written beside a portable program, in a
// folder others may write, nobody plants links under every temporary name
// the coming runs can take (the process number is part of it): the
// default is never written through one of them.
TEST_F(OthersLanguageFile, ALinkPlantedAtTheTemporaryNameIsNeverFollowed) {
  // No share/zuplan beside its folder: the program is a portable one.
  ASSERT_EQ(mkdir((dir / "portable").c_str(), 0755), 0);
  const std::string tools = dir / "portable/tools";
  ASSERT_EQ(mkdir(tools.c_str(), 0777), 0);
  ASSERT_EQ(chmod(tools.c_str(), 0777), 0);
  const std::string portable = CopyProgram(ZUPLAN_BINARY, tools);
  const std::string victim = dir / "victim";
  ScopedVariable settings("XDG_CONFIG_HOME", (dir / "no-settings").c_str());
  constexpr int kPlanted = 300;
  int hits = 0;
  for (int round = 0; round < 10; ++round) {
    WriteFile(victim, "VICTIM");
    pid_t last = 0;
    std::ifstream("/proc/sys/kernel/ns_last_pid") >> last;
    ASSERT_GT(last, 0);
    Attacker planter(
        [&] {
          for (pid_t pid = last + 1; pid <= last + kPlanted; ++pid) {
            const std::string name = tools + "/zuplan.LNG." + std::to_string(pid) + ".tmp";
            symlink(victim.c_str(), name.c_str());
          }
        },
        true);
    ASSERT_TRUE(planter.Finish());
    BackgroundProgram job = StartProgram(portable, {"/?"}, tools, "");
    const pid_t pid = job.pid;
    RunResult help = WaitForProgram(job);
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_NE(help.out.find("O simplemente, ejecútalo sin parámetros."), std::string::npos);
    if (pid > last && pid <= last + kPlanted) ++hits;
    EXPECT_EQ(ReadFile(victim), "VICTIM") << "round " << round;
    for (const std::string& name : Entries(tools)) {
      std::string path = tools;
      path += '/';
      path += name;
      if (name != "zuplan") {
        ASSERT_EQ(unlink(path.c_str()), 0) << path;
      }
    }
  }
  EXPECT_GT(hits, 0) << "no run took a planted name";
  std::printf("runs that met a planted link: %d of 10\n", hits);
}

}  // namespace
