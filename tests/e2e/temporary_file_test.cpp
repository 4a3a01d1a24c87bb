// The temporary file ZUPLAN.$$$: private while it holds the copy, reachable
// by exactly whom the source was once it replaces it, and never a file
// that someone else put there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <initializer_list>

#include "e2e/job_run.h"

namespace {

constexpr uid_t kNobody = 65534;

std::string Value(const std::string& path, const char* name) {
  char value[256];
  ssize_t n = lgetxattr(path.c_str(), name, value, sizeof value);
  return n < 0 ? "(none)" : std::string(value, static_cast<size_t>(n));
}

// Owner rw, the user 65533 r, group r, mask r, others nothing: mode 0640.
const std::string kAccessList = AccessList({{1, 6, 0xFFFFFFFF},
                                            {2, 4, 65533},
                                            {4, 4, 0xFFFFFFFF},
                                            {0x10, 4, 0xFFFFFFFF},
                                            {0x20, 0, 0xFFFFFFFF}});
const std::string kSambaValue("0x22\0\4\0\4\0\0\0\x11\0\0\0\x22\0\0\0", 18);

// The program as the user running the tests, or as nobody when that is
// root; false when nobody cannot be had.
struct Runner {
  bool asNobody;
  bool Available() const {
    if (!asNobody) return true;
    return geteuid() == 0 && access("/usr/bin/setpriv", X_OK) == 0;
  }
  RunResult Run(const TempDir& dir, const std::vector<std::string>& arguments,
                const std::string& input = "") const {
    if (!asNobody) return Zuplan(dir, arguments, input);
    return RunProgram("/usr/bin/setpriv", AsNobody(arguments), dir.path(), input);
  }
  // Started in the background, its input read from `inputFile`.
  BackgroundProgram Start(const TempDir& dir, const std::vector<std::string>& arguments,
                          const std::string& inputFile) const {
    if (!asNobody) return StartProgram(ZUPLAN_BINARY, arguments, dir.path(), inputFile);
    return StartProgram("/usr/bin/setpriv", AsNobody(arguments), dir.path(), inputFile);
  }
  static std::vector<std::string> AsNobody(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                    ZUPLAN_BINARY};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
  }
  // The directory and the file given to the one who runs the program.
  void Own(const TempDir& dir, const std::string& path) const {
    if (!asNobody) return;
    ASSERT_EQ(chown(dir.path().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
  }
};

class AsWhom : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!runner.Available()) GTEST_SKIP() << "cannot run the program as nobody here";
  }
  Runner runner{GetParam()};
};

std::string WhomName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "AsNobody" : "AsThisUser";
}

// While it holds a copy of the source, the temporary file is its owner's
// alone, whatever the source's mode.
TEST_P(AsWhom, TheTemporaryFileIsPrivate) {
  TempDir dir;
  // 2 GiB of holes, coded byte by byte: seconds of copying.
  WriteFile(dir / "a.dat", "");
  ASSERT_EQ(::truncate((dir / "a.dat").c_str(), 2LL << 30), 0);
  runner.Own(dir, dir / "a.dat");
  ASSERT_EQ(chmod((dir / "a.dat").c_str(), 0644), 0);
  WriteFile(dir / "answers", "S\n");
  BackgroundProgram program =
      runner.Start(dir, {"a.dat", "a.dat", "0", "0", "$5A"}, dir / "answers");
  const std::string temporary = dir / kTemporary;
  for (int waited = 0; !FileExists(temporary) && waited < 10000; ++waited) usleep(1000);
  ASSERT_TRUE(FileExists(temporary));
  EXPECT_EQ(Mode(temporary), 0600u);
  ::kill(program.pid, SIGKILL);
  WaitForProgram(program);
}

// The file that replaces the source has its mode, owner, access list and
// extended attributes: reachable by exactly whom it was.
TEST_P(AsWhom, TheReplacedSourceIsReachableByWhomItWas) {
  TempDir dir;
  const std::string source = PatternBytes(1000);
  const std::string path = dir / "a.dat";
  WriteFile(path, source);
  runner.Own(dir, path);
  if (setxattr(path.c_str(), "system.posix_acl_access", kAccessList.data(), kAccessList.size(),
               0) != 0 ||
      setxattr(path.c_str(), "user.origin", "abc", 3, 0) != 0) {
    GTEST_SKIP() << "the temporary file system keeps no access lists or user attributes";
  }
  ASSERT_EQ(setxattr(path.c_str(), "user.DOSATTRIB", kSambaValue.data(), kSambaValue.size(), 0), 0);
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  ASSERT_EQ(before.st_mode & 07777, 0640u);
  ExpectCompleted(runner.Run(dir, {"a.dat", "a.dat", "100", "0"}, "S"), 900);
  EXPECT_EQ(ReadFile(path), source.substr(100));
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);  // replaced, not written over
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(Value(path, "system.posix_acl_access"), kAccessList);
  EXPECT_EQ(Value(path, "user.origin"), "abc");
  EXPECT_EQ(Value(path, "user.DOSATTRIB"), kSambaValue);
}

// The permissions are given after the cut, which clears a set-user bit
// for a user without privileges.
TEST_P(AsWhom, AReplacedProgramKeepsItsSetUserBit) {
  TempDir dir;
  WriteFile(dir / "a.dat", PatternBytes(1000));
  runner.Own(dir, dir / "a.dat");
  ASSERT_EQ(chmod((dir / "a.dat").c_str(), 04755), 0);
  ExpectCompleted(runner.Run(dir, {"a.dat", "a.dat", "0", "-500"}, "S"), 500);
  EXPECT_EQ(Mode(dir / "a.dat"), 04755u);
}

INSTANTIATE_TEST_SUITE_P(Temporary, AsWhom, ::testing::Values(false, true), WhomName);

// Something put under the temporary name that is not the user's own file
// is refused with error 4, and nothing is written or changed through it.
struct PlantedCase : NamedCase {
  enum Kind { kOthersFile, kSecondName, kPipe, kDevice, kLink, kFolder } kind;
  const char* said;  // what the refusal's line says stands there
};

class PlantedTemporary : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(PlantedTemporary, IsRefusedAndLeftAsItWas) {
  const PlantedCase& c = GetParam();
  TempDir dir;
  const std::string source = PatternBytes(1000);
  WriteFile(dir / "a.dat", source);
  const std::string planted = dir / kTemporary;
  switch (c.kind) {
    case PlantedCase::kOthersFile:
      if (geteuid() != 0) GTEST_SKIP() << "only root can plant another user's file";
      WriteFile(planted, "VICTIM");
      ASSERT_EQ(chown(planted.c_str(), kNobody, kNobody), 0);
      ASSERT_EQ(chmod(planted.c_str(), 0444), 0);
      break;
    case PlantedCase::kSecondName:
      WriteFile(dir / "victim.dat", "VICTIM");
      ASSERT_EQ(link((dir / "victim.dat").c_str(), planted.c_str()), 0);
      break;
    case PlantedCase::kPipe: ASSERT_EQ(mkfifo(planted.c_str(), 0644), 0); break;
    case PlantedCase::kLink:
      WriteFile(dir / "victim.dat", "VICTIM");
      ASSERT_EQ(symlink("victim.dat", planted.c_str()), 0);
      break;
    case PlantedCase::kFolder: ASSERT_EQ(mkdir(planted.c_str(), 0755), 0); break;
    case PlantedCase::kDevice:
      if (mknod(planted.c_str(), S_IFCHR | 0644, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "cannot make a device node here";
      }
      break;
  }
  struct stat before {};
  ASSERT_EQ(lstat(planted.c_str(), &before), 0);
  RunResult run = Zuplan(dir, {"a.dat", "a.dat", "0", "10", "/P"}, "S");
  ExpectError(run, 4);
  // One line names it, what it is and whose, and what to do.
  EXPECT_NE(run.err.find("zuplan: 'ZUPLAN.$$$': is " + std::string(c.said)), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("remove it, or replace the source from another folder"), std::string::npos)
      << run.err;
  EXPECT_EQ(ReadFile(dir / "a.dat"), source);
  struct stat after {};
  ASSERT_EQ(lstat(planted.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
  EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
  if (S_ISREG(after.st_mode)) {
    EXPECT_EQ(ReadFile(planted), "VICTIM");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Temporary, PlantedTemporary,
    ::testing::Values(
        PlantedCase{{"AnotherUsersFile"}, PlantedCase::kOthersFile, "a file owned by nobody"},
        PlantedCase{{"ASecondNameOfAFile"}, PlantedCase::kSecondName, "a file with a second name"},
        PlantedCase{{"APipe"}, PlantedCase::kPipe, "a FIFO owned by"},
        PlantedCase{{"ADevice"}, PlantedCase::kDevice, "a device owned by"},
        PlantedCase{{"ASymbolicLink"}, PlantedCase::kLink, "a symbolic link owned by"},
        PlantedCase{{"AFolder"}, PlantedCase::kFolder, "a folder owned by"}),
    CaseName());

}  // namespace
