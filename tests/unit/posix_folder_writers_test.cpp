/*
 * Checks how a folder is judged by who besides the user may write it, and how the access list
 * behind that judgement is read from its stored bytes. Most folders here are made up: a case gives
 * owner, mode and list as plain values, so neither root nor a real user database is needed. The
 * list passes through ParseAccessList into a FolderFacts, and JudgeFolder turns that into a kind
 * of writer and a reason. Further tests feed the parser whole and broken bytes, and the last ones
 * judge by file descriptor, once with a real folder.
 */
#include "platform/posix/folder_writers.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/named_case.h"

namespace {

constexpr uid_t kUser = 1000;
// The id in entries that name nobody: owner, owning group, mask and others. Only tags 2 and 8
// carry a real user or group id.
constexpr uint32_t kAnyone = 0xFFFFFFFF;

// Takes the place of the system's user lookup, so the expected texts hold on any machine. An empty
// name makes the reason show the bare number, as in "user 1001".
std::string NameOf(uid_t id) { return id == 65534 ? "nobody" : ""; }

// Owner rwx, the user `listed` with `permissions`, the owning group with
// `group`, the mask, others r-x.
std::string ListWithUser(uint32_t listed, uint32_t permissions, uint32_t group, uint32_t mask) {
  // Each row is tag, permissions, id. Permissions add up from 4 for read, 2 for write and 1 for
  // search, so 7 may write and 5 may not.
  return AccessList({{1, 7, kAnyone},
                     {2, permissions, listed},
                     {4, group, kAnyone},
                     {0x10, mask, kAnyone},
                     {0x20, 5, kAnyone}});
}

// A folder of `owner`'s, with `mode` and the stored access list, as the
// user 1000 finds it.
struct JudgementCase : NamedCase {
  uid_t owner;
  mode_t mode;
  // Empty means the folder has no list, and the mode alone decides.
  std::string accessList;
  FolderWriters writers;
  // Empty exactly where the expected writers are kUserAlone.
  std::string reason;
};

class FolderJudgementTest : public ::testing::TestWithParam<JudgementCase> {};

TEST_P(FolderJudgementTest, SaysWhoElseMayWriteAndWhy) {
  const JudgementCase& c = GetParam();
  FolderFacts folder{c.owner, c.mode, kUser, {}};
  if (!c.accessList.empty()) {
    // Must stop the test here: a list that failed to parse would otherwise be judged as if it were
    // the one the case describes.
    ASSERT_TRUE(ParseAccessList(c.accessList, &folder.accessList));
  }
  const FolderJudgement judgement = JudgeFolder(folder, NameOf);
  EXPECT_EQ(judgement.writers, c.writers);
  EXPECT_EQ(judgement.reason, c.reason);
}

const std::string kGroupWrites = "its group may write it";
const std::string kOthersWrite = "other users may write it and it is not sticky";
const std::string kNobodysOwn = "it belongs to user nobody (65534)";

// An entry for a listed user or group counts only as far as the mask allows: ListedUserMasked has
// 7 & 5 = 5, so no write, while ListedUser has 7 & 7 = 7. The sticky bit clears a folder its group
// or all may write, but not one with a writing listed user. Where both group and others may write,
// others are reported. Entries for root and for the user himself do not count against the folder.
INSTANTIATE_TEST_SUITE_P(
    Folders, FolderJudgementTest,
    ::testing::Values(
        JudgementCase{"OwnFolder", kUser, 0755, "", FolderWriters::kUserAlone, ""},
        JudgementCase{"RootsFolder", 0, 0755, "", FolderWriters::kUserAlone, ""},
        JudgementCase{"GroupMayWrite", kUser, 0775, "", FolderWriters::kGroup, kGroupWrites},
        JudgementCase{"OthersMayWrite", kUser, 0757, "", FolderWriters::kOthers, kOthersWrite},
        JudgementCase{"AllMayWrite", 0, 0777, "", FolderWriters::kOthers, kOthersWrite},
        JudgementCase{"StickyForAll", kUser, 01777, "", FolderWriters::kUserAlone, ""},
        JudgementCase{"RootsStickyForAll", 0, 01777, "", FolderWriters::kUserAlone, ""},
        JudgementCase{"StickyForTheGroup", kUser, 01775, "", FolderWriters::kUserAlone, ""},
        // Its owner may chmod it, or move files in it, at any time.
        JudgementCase{"AnotherUsersReadOnly", 65534, 0555, "", FolderWriters::kOthers, kNobodysOwn},
        JudgementCase{"AnotherUsersSticky", 65534, 01755, "", FolderWriters::kOthers, kNobodysOwn},
        JudgementCase{"AnotherUsersStickyForAll", 1001, 01777, "", FolderWriters::kOthers,
                      "it belongs to user 1001"},
        JudgementCase{"ListedUser", kUser, 0775, ListWithUser(1001, 7, 5, 7),
                      FolderWriters::kOthers, "its access list lets user 1001 write it"},
        JudgementCase{"ListedUserMasked", kUser, 0755, ListWithUser(1001, 7, 5, 5),
                      FolderWriters::kUserAlone, ""},
        JudgementCase{"ListedUserInAStickyFolder", kUser, 01775, ListWithUser(1001, 7, 5, 7),
                      FolderWriters::kOthers, "its access list lets user 1001 write it"},
        JudgementCase{"ListedUserFarDown", kUser, 0775, LongAccessList(4096, 65534, 7),
                      FolderWriters::kOthers, "its access list lets user nobody (65534) write it"},
        JudgementCase{"ListedUserFarDownReadOnly", kUser, 0775, LongAccessList(4096, 65534, 5),
                      FolderWriters::kUserAlone, ""},
        JudgementCase{"ListedUserAndRoot", kUser, 0775,
                      AccessList({{1, 7, kAnyone},
                                  {2, 7, 0},
                                  {2, 7, kUser},
                                  {4, 5, kAnyone},
                                  {0x10, 7, kAnyone},
                                  {0x20, 5, kAnyone}}),
                      FolderWriters::kUserAlone, ""},
        // The mode's group bits are the list's mask, not the group's.
        JudgementCase{"GroupListedReadOnly", kUser, 0775, ListWithUser(1001, 5, 5, 7),
                      FolderWriters::kUserAlone, ""},
        JudgementCase{"GroupListed", kUser, 0775, ListWithUser(1001, 5, 7, 7),
                      FolderWriters::kGroup, kGroupWrites},
        JudgementCase{"GroupListedMasked", kUser, 0755, ListWithUser(1001, 5, 7, 5),
                      FolderWriters::kUserAlone, ""},
        JudgementCase{"NamedGroupListed", kUser, 0775,
                      AccessList({{1, 7, kAnyone},
                                  {4, 5, kAnyone},
                                  {8, 7, 1001},
                                  {0x10, 7, kAnyone},
                                  {0x20, 5, kAnyone}}),
                      FolderWriters::kGroup, "its access list lets group 1001 write it"}),
    CaseName());

// The stored bytes of an access list, well formed or not.
struct ParseCase : NamedCase {
  std::string stored;
  bool parsed;
  // The count left in the vector afterwards, which is 0 after a failed parse too.
  size_t entries;
};

class AccessListParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(AccessListParseTest, TakesTheSystemsFormAlone) {
  const ParseCase& c = GetParam();
  // Starts with one entry so that the count shows old contents are dropped: "Whole" must give 5,
  // not 6, and a failed parse must leave none.
  std::vector<AccessEntry> entries{{1, 7, 0}};
  EXPECT_EQ(ParseAccessList(c.stored, &entries), c.parsed);
  EXPECT_EQ(entries.size(), c.entries);
}

// A list is a 4-byte version and 8 bytes per entry, so five entries take 44 bytes. Cut to 39, it
// holds four entries and 3 stray bytes, and is refused whole rather than read as four. The
// explicit length 4 keeps the zero bytes of the replaced version.
INSTANTIATE_TEST_SUITE_P(
    Lists, AccessListParseTest,
    ::testing::Values(ParseCase{"Whole", ListWithUser(1001, 7, 5, 7), true, 5},
                      ParseCase{"Long", LongAccessList(4096, 65534, 7), true, 512},
                      ParseCase{"HeaderAlone", AccessList({}), true, 0},
                      ParseCase{"Empty", "", false, 0},
                      ParseCase{"CutShort", ListWithUser(1001, 7, 5, 7).substr(0, 39), false, 0},
                      ParseCase{"AnotherVersion",
                                std::string("\1\0\0\0", 4) + ListWithUser(1001, 7, 5, 7).substr(4),
                                false, 0}),
    CaseName());

TEST(AccessListBytes, AreReadLittleEndFirst) {
  std::vector<AccessEntry> entries;
  // After the version 2 come tag 2, permissions 6 and the id bytes 39 30 01 00, lowest first,
  // hence 0x00013039. The length 12 is given because the literal contains zero bytes.
  ASSERT_TRUE(ParseAccessList(std::string("\2\0\0\0\2\0\6\0\x39\x30\1\0", 12), &entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].tag, kAccessUser);
  EXPECT_EQ(entries[0].permissions, 6);
  EXPECT_EQ(entries[0].id, 0x13039u);
}

TEST(OpenFolderJudgement, AFolderThatCannotBeExaminedIsNotVouchedFor) {
  // No descriptor is ever -1, so the examination must fail, and failure counts as writable by
  // others, with the system's error text in the reason.
  const FolderJudgement judgement = JudgeFolder(-1);
  EXPECT_EQ(judgement.writers, FolderWriters::kOthers);
  EXPECT_EQ(judgement.reason, "cannot be examined: Bad file descriptor");
}

TEST(OpenFolderJudgement, NamesTheOwnerAsTheSystemKnowsHim) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder away";
  TempDir dir;
  const std::string folder = dir / "folder";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const FolderJudgement judgement = JudgeFolder(fd);
  ::close(fd);
  // Looked up only after JudgeFolder has returned, since getpwuid's result lies in static storage
  // that a later lookup may overwrite.
  const struct passwd* known = ::getpwuid(65534);
  // Systems differ in what they call 65534, or have no entry for it, so the expected text is built
  // from this machine's own answer.
  const std::string who = known ? std::string("user ") + known->pw_name + " (65534)" : "user 65534";
  EXPECT_EQ(judgement.writers, FolderWriters::kOthers);
  EXPECT_EQ(judgement.reason, "it belongs to " + who);
}

}  // namespace
