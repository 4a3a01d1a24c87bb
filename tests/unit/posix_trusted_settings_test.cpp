// Whether a settings file may be read: who owns it and each folder on its
// way, who else may write them, and what is opened in the end.
#include "platform/posix/trusted_settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>

#include "support/files.h"
#include "support/named_case.h"

namespace {

// Neither id is 0, which the cases use for root, so the running user, another user and root stay
// three distinct owners whoever runs the tests.
constexpr uid_t kRunning = 1000;
constexpr uid_t kAnother = 1001;

// The four values of a Holder in the cases are the owner, the mode bits, whether it is a folder,
// and whether its group is the owner's own. The group matters where the mode lets it write: a
// folder of 0755 with a shared group is still kTrusted.
struct JudgementCase : NamedCase {
  Holder holder;
  Trust trust;
};

class JudgementTest : public ::testing::TestWithParam<JudgementCase> {};

// JudgeHolder works from the values alone, so owners and groups that the test machine lacks can be
// judged. The owner outranks the write bits: a sticky 01777 folder is kTrusted when root owns it
// but kAnotherOwner when kAnother does.
TEST_P(JudgementTest, OwnerModeAndGroupGiveTheOutcome) {
  const JudgementCase& c = GetParam();
  EXPECT_EQ(JudgeHolder(c.holder, kRunning), c.trust);
}

INSTANTIATE_TEST_SUITE_P(
    Holders, JudgementTest,
    ::testing::Values(
        JudgementCase{{"OwnFile"}, {kRunning, 0644, false, false}, Trust::kTrusted},
        JudgementCase{{"RootsFile"}, {0, 0644, false, false}, Trust::kTrusted},
        JudgementCase{{"AnothersFile"}, {kAnother, 0600, false, false}, Trust::kAnotherOwner},
        JudgementCase{
            {"AnothersFolderOfHisOwnGroup"}, {kAnother, 0755, true, true}, Trust::kAnotherOwner},
        JudgementCase{
            {"AnothersStickyFolder"}, {kAnother, 01777, true, false}, Trust::kAnotherOwner},
        JudgementCase{
            {"FileOthersMayWrite"}, {kRunning, 0646, false, true}, Trust::kOthersMayWrite},
        JudgementCase{{"FolderOthersMayWrite"}, {0, 0777, true, true}, Trust::kOthersMayWrite},
        JudgementCase{{"StickyFolderOthersMayWrite"}, {0, 01777, true, false}, Trust::kTrusted},
        // The sticky bit means nothing on a file.
        JudgementCase{
            {"StickyFileOthersMayWrite"}, {0, 01666, false, false}, Trust::kOthersMayWrite},
        JudgementCase{{"FolderOfTheOwnersOwnGroup"}, {kRunning, 0775, true, true}, Trust::kTrusted},
        JudgementCase{
            {"FolderOfASharedGroup"}, {kRunning, 0775, true, false}, Trust::kSharedGroupMayWrite},
        JudgementCase{{"FileOfTheOwnersOwnGroup"}, {0, 0664, false, true}, Trust::kTrusted},
        JudgementCase{{"FileOfASharedGroup"}, {0, 0664, false, false}, Trust::kSharedGroupMayWrite},
        JudgementCase{
            {"SharedGroupThatMayNotWrite"}, {kRunning, 0755, true, false}, Trust::kTrusted}),
    CaseName());

// The walk on real files of the user who runs the tests, in a folder of
// the test's own.
struct OpeningCase : NamedCase {
  enum Kind { kPlain, kOthersMayWrite, kFolderOthersMayWrite, kLink, kFolderLink, kPipe, kMissing };
  Kind kind;
  int error;
  std::string why;  // the reason, the folder's path after "the folder "
};

class OpeningTest : public ::testing::TestWithParam<OpeningCase> {
 protected:
  // The umask can take bits from the mode given to mkdir, leaving 0700 under 077 for example, so
  // chmod sets 0755 afterwards.
  void SetUp() override {
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    WriteFile(folder + "/plain.LNG", "[1]\r\n");
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  }
  TempDir dir;
  // Declared after dir because members are initialised in the order of their declaration and this
  // path is built from dir.
  const std::string folder = dir / "zuplan";
};

TEST_P(OpeningTest, OpensOnlyARegularFileNobodyElseMayHaveWritten) {
  const OpeningCase& c = GetParam();
  std::string name = folder + "/zuplan.LNG";
  // A reason in the case is taken to be about the folder and gets its path in front;
  // kOthersMayWrite puts the bare reason back, since there the file itself is at fault.
  std::string why = c.why.empty() ? "" : "the folder " + folder + " above it " + c.why;
  switch (c.kind) {
    case OpeningCase::kPlain: name = folder + "/plain.LNG"; break;
    case OpeningCase::kOthersMayWrite:
      name = folder + "/plain.LNG";
      ASSERT_EQ(chmod(name.c_str(), 0666), 0);
      why = c.why;
      break;
    case OpeningCase::kFolderOthersMayWrite:
      name = folder + "/plain.LNG";
      ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
      break;
    // The target is relative, so the link leads to plain.LNG beside it. A link as the last part of
    // the path is refused with ELOOP, while kFolderLink shows one on the way there being accepted.
    case OpeningCase::kLink: ASSERT_EQ(symlink("plain.LNG", name.c_str()), 0); break;
    case OpeningCase::kFolderLink:
      // The folder's real path is walked.
      ASSERT_EQ(symlink(folder.c_str(), (dir / "settings").c_str()), 0);
      name = dir / "settings/plain.LNG";
      break;
    // Nobody opens the pipe for writing, so a blocking open for reading would hang the test;
    // EINVAL has to come back without that wait.
    case OpeningCase::kPipe: ASSERT_EQ(mkfifo(name.c_str(), 0644), 0); break;
    case OpeningCase::kMissing: break;
  }
  // Starts at -1 so that the check after a refusal also shows that no descriptor was stored.
  int file = -1;
  std::string told;
  EXPECT_EQ(OpenTrustedSettingsFile(name, &file, &told), c.error);
  EXPECT_EQ(told, why);
  if (c.error != 0) {
    EXPECT_EQ(file, -1);
    return;
  }
  // Eight zeroed bytes leave a terminator after the five that are read, so the array can be taken
  // as a C string.
  char bytes[8] = {};
  EXPECT_EQ(read(file, bytes, sizeof bytes), 5);
  EXPECT_EQ(std::string(bytes), "[1]\r\n");
  close(file);
}

INSTANTIATE_TEST_SUITE_P(
    Files, OpeningTest,
    ::testing::Values(OpeningCase{{"OwnFile"}, OpeningCase::kPlain, 0, ""},
                      OpeningCase{{"FileOthersMayWrite"},
                                  OpeningCase::kOthersMayWrite,
                                  EPERM,
                                  "may be written by others"},
                      OpeningCase{{"FolderOthersMayWrite"},
                                  OpeningCase::kFolderOthersMayWrite,
                                  EPERM,
                                  "may be written by others"},
                      OpeningCase{{"LinkAsTheFile"}, OpeningCase::kLink, ELOOP, ""},
                      OpeningCase{{"LinkToTheFolder"}, OpeningCase::kFolderLink, 0, ""},
                      OpeningCase{{"PipeNeverWaitedFor"}, OpeningCase::kPipe, EINVAL, ""},
                      OpeningCase{{"Missing"}, OpeningCase::kMissing, ENOENT, ""}),
    CaseName());

}  // namespace
