#include "messages/language.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "messages/catalogue.h"
#include "platform/own_program.h"
#include "platform/settings_folder.h"
#include "platform/shell_quote.h"
#include "support/files.h"
#include "support/language_fixture.h"
#include "support/named_case.h"
#include "support/program_trap.h"
#include "support/user_settings.h"

namespace {

// Gives each test the two places a portable program looks at, both derived from the path of the
// running test executable. Nothing is created at either place here: a test that wants a file adds
// it itself, so the starting point is a disk without language files.
class LanguageTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // The paths must match those the program works out for itself, so they start from the same
    // executable path and not from a fixed one. ASSERT stops the set-up here, because every path
    // below would be meaningless without it.
    ASSERT_EQ(ExecutablePath(&executable), 0);
    name = LanguageFileName(executable);
    // The user's settings folder is one of the test's own, beside the
    // program, in the system's own path syntax.
    size_t slash = executable.find_last_of(PathSeparators());
    ASSERT_NE(slash, std::string::npos);
    // Taken from the path itself, so that expected paths have the separator the program will
    // produce on the system the test runs on.
    separator = std::string(1, executable[slash]);
    std::string folder = executable.substr(0, slash) + separator + "user-settings";
    // Held by pointer because the folder is known only now, after the executable's path has been
    // found, and because TearDown has to end it at a chosen moment.
    settings = std::make_unique<ScopedUserSettings>(folder);
    userOwn = folder + separator + "zuplan" + separator + "zuplan.LNG";
  }
  void TearDown() override {
    // Released before the base class tears down, the reverse of the order in SetUp, so the
    // settings folder never outlives the program environment it was set up in.
    settings.reset();
    ProgramTest::TearDown();
  }

  // Rows count from 1 to 25. Tests use this after a load to show that it printed nothing, whether
  // it succeeded, fell back to the built-in texts or ended the run.
  bool ScreenIsEmpty() const {
    for (int row = 1; row <= 25; ++row) {
      if (!console.Row(row).empty()) return false;
    }
    return true;
  }

  std::string executable;
  std::string name;  // beside the program
  std::string separator;
  std::string userOwn;  // in the user's settings folder
  std::unique_ptr<ScopedUserSettings> settings;
};

TEST_F(LanguageTest, MissingFileIsWrittenWithTheBuiltInContentAndRead) {
  // A marker no language file contains. If LoadLanguage left the catalogue alone, the slot
  // comparison below would find it; without it, texts already there from the start could pass for
  // loaded ones.
  Catalogue.InterfaceText[1] = "stale";
  Ending end = RunToEnd([] { LoadLanguage(); });
  // The ended flag tells a call that ended the program from one that returned. Loading has to
  // return, so the flag must be false, and the report is printed if it is not.
  ASSERT_FALSE(end.ended) << end.report;
  ASSERT_TRUE(disk.Exists(name));
  EXPECT_EQ(disk.Get(name).data, DefaultLanguageFixture());
  EXPECT_EQ(disk.Names(), std::vector<std::string>{name});  // no temporary left
  EXPECT_EQ(disk.OpenHandles(), 1);                         // stays open
  auto lines = DefaultLanguageFixtureLines();
  // The fixture's lines are indexed from 0 and the interface slots from 1: slot 1 is lines[21],
  // the 22nd line of the file, and slot 11 is lines[31], the 32nd.
  for (size_t slot = 1; slot <= 11; ++slot)
    EXPECT_EQ(Catalogue.InterfaceText[slot], lines[20 + slot]);
  // Error slots start at 0, unlike the other two tables: slot 0 is lines[34] and slot 7 is
  // lines[41].
  for (size_t slot = 0; slot <= 7; ++slot) EXPECT_EQ(Catalogue.ErrorText[slot], lines[34 + slot]);
  // A key is just the first character of its line. Slot 5 reads lines[48], the last of the 49
  // lines.
  for (size_t slot = 1; slot <= 5; ++slot)
    EXPECT_EQ(Catalogue.KeyLetter[slot], lines[43 + slot][0]);
  EXPECT_TRUE(ScreenIsEmpty());
}

TEST_F(LanguageTest, SecondRunLeavesTheFileUnchanged) {
  ASSERT_FALSE(RunToEnd([] { LoadLanguage(); }).ended);
  // Rewriting the file with the same bytes would pass the content check, so the time stamp is kept
  // and compared as well.
  FileTime written = disk.Get(name).time;
  ASSERT_FALSE(RunToEnd([] { LoadLanguage(); }).ended);
  EXPECT_EQ(disk.Get(name).data, DefaultLanguageFixture());
  EXPECT_EQ(disk.Get(name).time, written);
}

TEST_F(LanguageTest, ExistingReadOnlyFileIsReadAndNeverRewritten) {
  disk.AddFile(name, kEnglishLanguageFile, kArchive | kReadOnly);
  ASSERT_FALSE(RunToEnd([] { LoadLanguage(); }).ended);
  EXPECT_EQ(disk.Get(name).data, kEnglishLanguageFile);
  EXPECT_EQ(Catalogue.InterfaceText[1], "Cutter");
  EXPECT_EQ(Catalogue.ErrorText[7], "Temp file");
  // Slot 0 holds no key, so the string is built from slot 1 on.
  EXPECT_EQ(std::string(Catalogue.KeyLetter.begin() + 1, Catalogue.KeyLetter.end()), "YQOEW");
}

TEST_F(LanguageTest, FilePutInPlaceByAnotherRunMeanwhileIsKept) {
  disk.AddFile(name, kEnglishLanguageFile);
  // Only the first open fails, so the program takes its own file for missing and goes on to supply
  // the default. The English text must survive that and be the one loaded, which shows that the
  // default never replaces a file already in place.
  disk.FailOn(DiskOp::kOpen, ENOENT);  // as if it appeared after the first look
  ASSERT_FALSE(RunToEnd([] { LoadLanguage(); }).ended);
  EXPECT_EQ(disk.Get(name).data, kEnglishLanguageFile);
  EXPECT_EQ(Catalogue.InterfaceText[1], "Cutter");
  EXPECT_EQ(disk.Names(), std::vector<std::string>{name});
}

// The default is written under a name of its own first: a link planted
// under that name beforehand is not followed, and nothing is written.
TEST_F(LanguageTest, ALinkAtTheTemporaryNameIsNeverFollowed) {
  const std::string victim = executable + ".victim";
  disk.AddFile(victim, "VICTIM");
  const std::string temporary = name + "." + std::to_string(ProcessId()) + ".tmp";
  disk.AddLink(temporary, victim);
  ASSERT_FALSE(RunToEnd([] { LoadLanguage(); }).ended);
  EXPECT_EQ(disk.Get(victim).data, "VICTIM");
  EXPECT_EQ(disk.Get(temporary).linkTarget, victim);
  EXPECT_FALSE(disk.Exists(name));
  EXPECT_EQ(Catalogue.InterfaceText[1], BuiltinCatalogue().InterfaceText[1]);
}

TEST_F(LanguageTest, WithoutLinksTheFileIsMovedIntoPlace) {
  // Stands for a file system that refuses hard links. The default must still arrive complete under
  // its final name, with no second name left over.
  disk.FailOn(DiskOp::kLink, EPERM);
  ASSERT_FALSE(RunToEnd([] { LoadLanguage(); }).ended);
  EXPECT_EQ(disk.Get(name).data, DefaultLanguageFixture());
  EXPECT_EQ(disk.Names(), std::vector<std::string>{name});
}

// Compares all three tables, so a catalogue that was filled only in part from a file does not pass
// for the built-in one.
bool SameCatalogue(const MessageCatalogue& a, const MessageCatalogue& b) {
  return a.InterfaceText == b.InterfaceText && a.ErrorText == b.ErrorText &&
         a.KeyLetter == b.KeyLetter;
}

// One way in which supplying the default file can go wrong: the operation that fails, how it
// fails, and whether a file remains afterwards.
struct UnwritableCase : NamedCase {
  DiskOp op;
  int error;  // 0: the operation moves fewer bytes than asked
  // How many calls of the operation succeed before the failing one.
  int skip;
  bool fileLeft;
  // Set when the failure lies in the rename, which is reached only if linking is refused first.
  // The default value lets the other cases leave it out.
  bool noLinks = false;
};

// Adds only the parameter interface. TestWithParam would bring in a second copy of the Test base
// class next to the one LanguageTest already has.
class UnwritableTest : public LanguageTest, public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableTest, TheBuiltInTextsServeWithoutAWord) {
  const UnwritableCase& c = GetParam();
  // The limit of 100 is well below the default file's length, as two of its help lines alone have
  // 74 and 72 characters, so the write is sure to be cut.
  if (c.error == 0) disk.CutShort(c.op, 100, c.skip);
  else disk.FailOn(c.op, c.error, c.skip);
  if (c.noLinks) disk.FailOn(DiskOp::kLink, EPERM);
  // A second attempt at writing would fail otherwise.
  disk.FailOn(DiskOp::kCreate, ENOSPC, 1);
  Catalogue.InterfaceText[1] = "stale";
  Ending end = RunToEnd([] { LoadLanguage(); });
  // Being unable to write the default is no error for the user: the load returns, the screen stays
  // empty and the whole catalogue is the built-in one.
  EXPECT_FALSE(end.ended) << end.report;
  EXPECT_TRUE(SameCatalogue(Catalogue, BuiltinCatalogue()));
  EXPECT_TRUE(ScreenIsEmpty());
  EXPECT_EQ(disk.Names(), c.fileLeft ? std::vector<std::string>{name} : std::vector<std::string>{});
  // The help comes from the built-in content then.
  Ending help = RunToEnd([] { ShowHelp(); });
  EXPECT_EQ(help.code, 0) << help.report;
  // Help starts on row 5 with lines[1], so row 7 shows lines[3].
  EXPECT_EQ(console.Row(7), DefaultLanguageFixtureLines()[3]);
}

// Values follow the order of the struct: name, operation, error, skip, fileLeft, noLinks. In the
// last case the skip of 2 lets the looks at the program's own place and the user's go through, and
// the third open, of the file just written, fails. That file is complete, so it stays, and the
// failure set for a second create proves it is not written again.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableTest,
    ::testing::Values(UnwritableCase{"CreateDenied", DiskOp::kCreate, EACCES, 0, false},
                      UnwritableCase{"WriteProtected", DiskOp::kCreate, EROFS, 0, false},
                      UnwritableCase{"DiskFull", DiskOp::kWrite, ENOSPC, 0, false},
                      UnwritableCase{"ShortWrite", DiskOp::kWrite, 0, 0, false},
                      UnwritableCase{"SyncFails", DiskOp::kSync, EIO, 0, false},
                      UnwritableCase{"CloseFails", DiskOp::kClose, EIO, 0, false},
                      UnwritableCase{"LinkAndRenameFail", DiskOp::kRename, EACCES, 0, false, true},
                      // Both places are empty; the file just written cannot be opened.
                      UnwritableCase{"ReopenFailsAndNothingIsWrittenTwice", DiskOp::kOpen, EIO, 2,
                                     true}),
    CaseName());

// Only a regular file of at most 1 MiB is read: anything else is a file
// that cannot be read, and is never read from; it is not written over.
struct BoundsCase : NamedCase {
  size_t size;   // the English file, padded to this size; 0: as it is
  bool special;  // a pipe or a device
  bool read;
};

// Checks the limits on what is accepted as a language file, each time in the place beside the
// program, where a portable program looks first.
class LanguageBoundsTest : public LanguageTest, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(LanguageBoundsTest, ReadsOnlyAPlainFileWithinBounds) {
  const BoundsCase& c = GetParam();
  std::string content = kEnglishLanguageFile;
  // Padding goes after the English text, so its first lines stay valid and slot 1 still tells
  // whether the file was read. A size of 0 is below the text's length and leaves it unpadded.
  if (c.size > content.size()) content.resize(c.size, 'x');
  disk.AddFile(name, content).special = c.special;
  Ending end = RunToEnd([] { LoadLanguage(); });
  ASSERT_FALSE(end.ended) << end.report;
  // Not read: the built-in texts serve, for the help too.
  EXPECT_EQ(Catalogue.InterfaceText[1], c.read ? "Cutter" : BuiltinCatalogue().InterfaceText[1]);
  // A refused file is not treated as a missing one: its content is unchanged and no default has
  // been written over it or next to it.
  EXPECT_EQ(disk.Get(name).data, content);
  EXPECT_EQ(disk.Names(), std::vector<std::string>{name});
  Ending help = RunToEnd([] { ShowHelp(); });
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(console.Row(5), c.read ? "zuplan SOURCE DEST POS COUNT"
                                   : "Para ejecutar este programa, simplemente teclea:");
}

// The limit itself is accepted and the next byte is not: 1 << 20 is 1048576 bytes and is read,
// 1048577 is refused.
INSTANTIATE_TEST_SUITE_P(Files, LanguageBoundsTest,
                         ::testing::Values(BoundsCase{"PipeOrDevice", 0, true, false},
                                           BoundsCase{"OneMebibyte", 1 << 20, false, true},
                                           BoundsCase{"OneByteMore", (1 << 20) + 1, false, false}),
                         CaseName());

TEST_F(LanguageTest, AFileThatCannotBeReadIsTheRunTimeErrorNamingIt) {
  disk.AddFile(name, kEnglishLanguageFile);
  // The file opens normally and fails only when its bytes are fetched. That is handled differently
  // from a refused file: the run ends with code 100 and does not fall back to the built-in texts.
  disk.FailOn(DiskOp::kRead, EIO);
  Ending end = RunToEnd([] { LoadLanguage(); });
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.code, 100);
  // The path is the build's own; on Windows its drive and backslashes want
  // quoting.
  EXPECT_EQ(end.report,
            "zuplan: " + ShellQuoted(name) + ": Input/output error (run-time error 100)");
  // The message goes to the report, not to the console screen.
  EXPECT_TRUE(ScreenIsEmpty());
  EXPECT_EQ(disk.Names(), std::vector<std::string>{name});
}

struct SearchCase : NamedCase {
  const char* executable;
  const char* userSettings;
  const char* installationSettings;
  bool installed;
  std::vector<std::string> places;
  const char* defaultPlace;
  const char* administrators;
};

// The search works on strings alone, so this class needs neither the disk nor the program fixture.
class LanguageFileSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(LanguageFileSearchTest, PlacesInOrderAndWhereTheDefaultGoes) {
  const SearchCase& c = GetParam();
  LanguageFileSearch search =
      SearchForLanguageFile(c.executable, c.userSettings, c.installationSettings, c.installed);
  EXPECT_EQ(search.places, c.places);
  EXPECT_EQ(search.defaultPlace, c.defaultPlace);
  // The one place judged as the user's own.
  const std::string settings = c.userSettings;
  EXPECT_EQ(search.usersOwn, settings.empty() ? "" : search.places[c.installed ? 0 : 1]);
  EXPECT_EQ(search.administrators, c.administrators);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageFileSearchTest,
    ::testing::Values(
        SearchCase{"Installed",
                   "/usr/bin/zuplan",
                   "/home/ana/.config",
                   "/etc",
                   true,
                   {"/home/ana/.config/zuplan/zuplan.LNG", "/etc/zuplan/zuplan.LNG",
                    "/usr/share/zuplan/zuplan.LNG"},
                   "",
                   "/etc/zuplan/zuplan.LNG"},
        SearchCase{"InstalledWithoutUserSettings",
                   "/usr/local/bin/zuplan",
                   "",
                   "/usr/local/etc",
                   true,
                   {"/usr/local/etc/zuplan/zuplan.LNG", "/usr/local/share/zuplan/zuplan.LNG"},
                   "",
                   "/usr/local/etc/zuplan/zuplan.LNG"},
        // The installation's file and the user's have one name, whatever the
        // program's own.
        SearchCase{"InstalledUnderAnotherName",
                   "/opt/z/bin/ZUPLAN.EXE",
                   "/u",
                   "/etc/opt/z",
                   true,
                   {"/u/zuplan/zuplan.LNG", "/etc/opt/z/zuplan/zuplan.LNG",
                    "/opt/z/share/zuplan/zuplan.LNG"},
                   "",
                   "/etc/opt/z/zuplan/zuplan.LNG"},
        // A portable program never reads the machine's file.
        SearchCase{"Portable",
                   "/home/ana/tools/ZUPLAN.EXE",
                   "/home/ana/.config",
                   "/home/etc",
                   false,
                   {"/home/ana/tools/ZUPLAN.LNG", "/home/ana/.config/zuplan/zuplan.LNG"},
                   "/home/ana/tools/ZUPLAN.LNG",
                   ""},
        SearchCase{"PortableWithoutUserSettings",
                   "/zuplan",
                   "",
                   "/etc",
                   false,
                   {"/zuplan.LNG"},
                   "/zuplan.LNG",
                   ""},
        // On a system without a folder for the machine's settings too.
        SearchCase{"UserSettingsInTheRoot",
                   "/usr/bin/zuplan",
                   "/",
                   "",
                   true,
                   {"/zuplan/zuplan.LNG", "/usr/share/zuplan/zuplan.LNG"},
                   "",
                   ""}),
    CaseName());

TEST(SharedLanguageFolder, ShareBesideTheProgramsFolder) {
  EXPECT_EQ(InstallationPrefix("/usr/bin/zuplan"), "/usr");
  EXPECT_EQ(InstallationPrefix("/bin/zuplan"), "");
  EXPECT_EQ(SharedLanguageFolder("/usr/bin/zuplan"), "/usr/share/zuplan");
  EXPECT_EQ(SharedLanguageFolder("/usr/zuplan"), "/share/zuplan");
  EXPECT_EQ(SharedLanguageFolder("/zuplan"), "/share/zuplan");
}

// The program under test as if installed: share/zuplan/ lies beside its
// folder.
class InstalledLanguageTest : public LanguageTest {
 protected:
  void SetUp() override {
    LanguageTest::SetUp();
    sharedFolder = SharedLanguageFolder(executable);
    disk.AddDirectory(sharedFolder);
    shared = sharedFolder + separator + "zuplan.LNG";
    const std::string machine = InstallationSettingsFolder(InstallationPrefix(executable));
    if (!machine.empty())
      administrators = machine + separator + "zuplan" + separator + "zuplan.LNG";
  }

  std::string sharedFolder;
  std::string shared;
  std::string administrators;  // empty where the system has no such folder
};

TEST_F(InstalledLanguageTest, TheFileInShareIsReadAndNothingIsWritten) {
  disk.AddFile(shared, kEnglishLanguageFile, kArchive | kReadOnly);
  ASSERT_FALSE(RunToEnd([] { LoadLanguage(); }).ended);
  EXPECT_EQ(Catalogue.InterfaceText[1], "Cutter");
  // The extra parentheses keep the comma inside the braces from being taken as a separator between
  // macro arguments.
  EXPECT_EQ(disk.Names(), (std::vector<std::string>{sharedFolder, shared}));
  EXPECT_EQ(disk.OpenHandles(), 1);
  Ending help = RunToEnd([] { ShowHelp(); });
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(console.Row(5), "zuplan SOURCE DEST POS COUNT");
}

TEST_F(InstalledLanguageTest, TheUsersOwnFileComesFirstAndTheOneBesideIsNeverRead) {
  disk.AddFile(shared, DefaultLanguageFixture());
  disk.AddFile(name, DefaultLanguageFixture());
  // Only this one of the three files is English, so the English title proves that it was chosen
  // over both others.
  disk.AddFile(userOwn, kEnglishLanguageFile);
  ASSERT_FALSE(RunToEnd([] { LoadLanguage(); }).ended);
  EXPECT_EQ(Catalogue.InterfaceText[1], "Cutter");
  EXPECT_EQ(std::string(Catalogue.KeyLetter.begin() + 1, Catalogue.KeyLetter.end()), "YQOEW");
  disk.Remove(userOwn);
  // The roles are now reversed: the file beside the program is English and the shared one Spanish.
  // The Spanish title shows that the file beside was passed by.
  disk.AddFile(name, kEnglishLanguageFile);
  ASSERT_FALSE(RunToEnd([] { LoadLanguage(); }).ended);
  EXPECT_EQ(Catalogue.InterfaceText[1], "Zuplanero");
}

// A file beside an installed program would belong to no package and would
// hide every later one: without any file the built-in texts serve.
TEST_F(InstalledLanguageTest, WithoutAnyFileNothingIsWrittenAndTheBuiltInTextsServe) {
  Catalogue.InterfaceText[1] = "stale";
  Ending end = RunToEnd([] { LoadLanguage(); });
  ASSERT_FALSE(end.ended) << end.report;
  EXPECT_TRUE(ScreenIsEmpty());
  EXPECT_EQ(Catalogue.InterfaceText[1], BuiltinCatalogue().InterfaceText[1]);
  EXPECT_EQ(disk.Names(), std::vector<std::string>{sharedFolder});
  Ending help = RunToEnd([] { ShowHelp(); });
  EXPECT_EQ(help.code, 0) << help.report;
  EXPECT_EQ(console.Row(7), DefaultLanguageFixtureLines()[3]);
  // Showing the help must not create a file either, so the disk is checked again after it.
  EXPECT_EQ(disk.Names(), std::vector<std::string>{sharedFolder});
}

// A candidate that is there but refused (no regular file, too large) is
// passed over for the next.
TEST_F(InstalledLanguageTest, AUserFileThatIsRefusedGivesWayToTheSharedOne) {
  disk.AddFile(shared, kEnglishLanguageFile);
  // The refused file is Spanish and the shared one English, so the English title can only come
  // from going on to the next candidate.
  disk.AddFile(userOwn, DefaultLanguageFixture()).special = true;
  ASSERT_FALSE(RunToEnd([] { LoadLanguage(); }).ended);
  EXPECT_EQ(Catalogue.InterfaceText[1], "Cutter");
  std::string huge = DefaultLanguageFixture();
  // One byte over the limit. The beginning is still a valid Spanish file, so reading it in spite
  // of its size would show in slot 1.
  huge.resize((1 << 20) + 1, 'x');
  disk.Remove(userOwn);
  disk.AddFile(userOwn, huge);
  ASSERT_FALSE(RunToEnd([] { LoadLanguage(); }).ended);
  EXPECT_EQ(Catalogue.InterfaceText[1], "Cutter");
}

// The user's own file that another user may have written is passed over
// for the shared one; one line tells it when the program ends, however
// often the file is looked for.
TEST_F(InstalledLanguageTest, AUserFileAnotherOwnsIsPassedOverAndToldOnce) {
  disk.AddFile(shared, DefaultLanguageFixture());
  disk.AddFile(userOwn, kEnglishLanguageFile).othersOwn = true;
  ASSERT_FALSE(RunToEnd([] { LoadLanguage(); }).ended);
  EXPECT_EQ(Catalogue.InterfaceText[1], "Zuplanero");
  EXPECT_EQ(std::string(Catalogue.KeyLetter.begin() + 1, Catalogue.KeyLetter.end()), "SNSAP");
  Ending help = RunToEnd([] { ShowHelp(); });
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.report,
            "zuplan: " + ShellQuoted(userOwn) + ": belongs to another user; passed over");
  EXPECT_EQ(console.Row(7), DefaultLanguageFixtureLines()[3]);
  EXPECT_EQ(disk.Get(userOwn).data, kEnglishLanguageFile);
}

// The administrator's file gives the machine its language: after the
// user's own, before the package's, and only when nobody else may have
// written it.
TEST_F(InstalledLanguageTest, TheAdministratorsFileComesBetweenTheUsersAndTheShared) {
  if (administrators.empty()) GTEST_SKIP() << "no folder for the machine's settings here";
  disk.AddFile(shared, DefaultLanguageFixture());
  disk.AddFile(administrators, kEnglishLanguageFile);
  ASSERT_FALSE(RunToEnd([] { LoadLanguage(); }).ended);
  EXPECT_EQ(Catalogue.InterfaceText[1], "Cutter");
  EXPECT_EQ(FoundLanguageFileName(), administrators);
  disk.AddFile(userOwn, "[2]\r\nMine\r\n");
  ASSERT_FALSE(RunToEnd([] { LoadLanguage(); }).ended);
  EXPECT_EQ(Catalogue.InterfaceText[1], "Mine");
  disk.Remove(userOwn);
  disk.AddFile(administrators, kEnglishLanguageFile).othersOwn = true;
  ASSERT_FALSE(RunToEnd([] { LoadLanguage(); }).ended);
  EXPECT_EQ(Catalogue.InterfaceText[1], "Zuplanero");
  Ending help = RunToEnd([] { ShowHelp(); });
  EXPECT_EQ(help.report,
            "zuplan: " + ShellQuoted(administrators) + ": belongs to another user; passed over");
  EXPECT_EQ(disk.Get(administrators).data, kEnglishLanguageFile);
}

// A file found that gives no text at all is refused as an unreadable one
// is: the next place serves, the file stays as it is, and one line says
// why. A header of no known section is named too, in a file used or not.
struct NoTextCase : NamedCase {
  std::string file;
  std::string report;  // after "zuplan: NAME: "
};

class FileWithoutTextTest : public InstalledLanguageTest,
                            public ::testing::WithParamInterface<NoTextCase> {};

TEST_P(FileWithoutTextTest, IsPassedOverAndToldOnce) {
  const NoTextCase& c = GetParam();
  disk.AddFile(shared, kEnglishLanguageFile);
  disk.AddFile(userOwn, c.file);
  ASSERT_FALSE(RunToEnd([] { LoadLanguage(); }).ended);
  EXPECT_EQ(Catalogue.InterfaceText[1], "Cutter");
  EXPECT_EQ(disk.OpenHandles(), 1);  // the shared file alone
  Ending help = RunToEnd([] { ShowHelp(); });
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(console.Row(5), "zuplan SOURCE DEST POS COUNT");
  std::string expected;
  for (size_t at = 0; at < c.report.size();) {
    size_t end = c.report.find('\n', at);
    if (end == std::string::npos) end = c.report.size();
    expected += (expected.empty() ? "" : "\n") + ("zuplan: " + ShellQuoted(userOwn) + ": ") +
                c.report.substr(at, end - at);
    at = end + 1;
  }
  EXPECT_EQ(help.report, expected);
  EXPECT_EQ(disk.Get(userOwn).data, c.file);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileWithoutTextTest,
    ::testing::Values(
        NoTextCase{"Empty", "", "no section header such as [1 Help] found; passed over"},
        NoTextCase{"AnotherProgramsFile", "[Settings]\ncolour=blue\n",
                   "no such section: [Settings] (a header's second character is its number, 1 to "
                   "4)\nno section header such as [1 Help] found; passed over"},
        NoTextCase{"OnlyEmptySections", "[1 Help]\r\n;\r\n[2 Texts]\r\n\r\n",
                   "its sections hold no text; passed over"}),
    CaseName());

// A file that gives some text is used as it is, its unknown header named.
TEST_F(InstalledLanguageTest, AFileWithAMistypedHeaderIsUsedAndTheHeaderNamed) {
  disk.AddFile(shared, kEnglishLanguageFile);
  disk.AddFile(userOwn, "[1 Help]\nmine\n;\n[Interface 2]\nCutter\n");
  ASSERT_FALSE(RunToEnd([] { LoadLanguage(); }).ended);
  EXPECT_EQ(Catalogue.InterfaceText[1], "Zuplanero");
  Ending help = RunToEnd([] { ShowHelp(); });
  EXPECT_EQ(console.Row(5), "mine");
  EXPECT_EQ(help.report, "zuplan: " + ShellQuoted(userOwn) +
                             ": no such section: [Interface 2] (a header's second character is "
                             "its number, 1 to 4)");
}

// Each call searches again, so the answer changes as files are added: the default content with no
// file, then the shared file, then the user's, which comes first.
TEST_F(InstalledLanguageTest, TheFoundContentIsReadWithoutWritingAnything) {
  EXPECT_EQ(FoundLanguageFileContent(), DefaultLanguageFixture());
  EXPECT_EQ(disk.Names(), std::vector<std::string>{sharedFolder});
  disk.AddFile(shared, kEnglishLanguageFile);
  EXPECT_EQ(FoundLanguageFileContent(), kEnglishLanguageFile);
  disk.AddFile(userOwn, "[1]\r\nmine\r\n");
  EXPECT_EQ(FoundLanguageFileContent(), "[1]\r\nmine\r\n");
  // Unlike LoadLanguage, which keeps its file open, this function leaves no handle behind.
  EXPECT_EQ(disk.OpenHandles(), 0);
}

// A portable program: its own file first, then the user's; the default is
// written beside it only when neither is there.
TEST_F(LanguageTest, PortableReadsTheFileBesideItThenTheUsersOwn) {
  disk.AddFile(userOwn, kEnglishLanguageFile);
  ASSERT_FALSE(RunToEnd([] { LoadLanguage(); }).ended);
  EXPECT_EQ(Catalogue.InterfaceText[1], "Cutter");
  EXPECT_EQ(disk.Names(), std::vector<std::string>{userOwn});  // nothing written beside
  // The user's English file is still there, so the Spanish title shows that the file beside the
  // program takes precedence.
  disk.AddFile(name, DefaultLanguageFixture());
  ASSERT_FALSE(RunToEnd([] { LoadLanguage(); }).ended);
  EXPECT_EQ(Catalogue.InterfaceText[1], "Zuplanero");
}

// A portable program's own file that gives no text is never written over:
// the user's serves, or else the built-in texts.
TEST_F(LanguageTest, PortableOwnFileWithoutTextIsPassedOverAndKept) {
  disk.AddFile(name, "[Interface 2]\nCutter\n");
  ASSERT_FALSE(RunToEnd([] { LoadLanguage(); }).ended);
  EXPECT_EQ(Catalogue.InterfaceText[1], BuiltinCatalogue().InterfaceText[1]);
  EXPECT_EQ(disk.Get(name).data, "[Interface 2]\nCutter\n");
  EXPECT_EQ(disk.Names(), std::vector<std::string>{name});
  EXPECT_EQ(FoundLanguageFileName(), "");
  disk.AddFile(userOwn, kEnglishLanguageFile);
  ASSERT_FALSE(RunToEnd([] { LoadLanguage(); }).ended);
  EXPECT_EQ(Catalogue.InterfaceText[1], "Cutter");
  EXPECT_EQ(FoundLanguageFileName(), userOwn);
  EXPECT_EQ(disk.Get(name).data, "[Interface 2]\nCutter\n");
}

TEST_F(LanguageTest, HelpShowsSection1OnRows5To21) {
  ASSERT_FALSE(RunToEnd([] { LoadLanguage(); }).ended);
  Ending end = RunToEnd([] { ShowHelp(); });
  // Showing the help ends the program, with code 0 and no report, whereas the load before it
  // returned.
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.code, 0);
  EXPECT_TRUE(end.report.empty());
  auto lines = DefaultLanguageFixtureLines();
  EXPECT_EQ(console.Row(1), "");
  EXPECT_NE(console.Row(2).find("Zuplanero"), std::string::npos);
  for (int row = 5; row <= 21; ++row) {
    // Rows lose their trailing blanks; the help lines have none.
    EXPECT_EQ(console.Row(row), lines[static_cast<size_t>(row - 4)]) << "row " << row;
  }
  EXPECT_EQ(console.Row(22), "");
  // The loop compares the screen only with the fixture. These fixed lengths also catch a fixture
  // that has changed by mistake.
  EXPECT_EQ(console.Row(7).size(), 74u);   // line 4
  EXPECT_EQ(console.Row(18).size(), 72u);  // line 15
  EXPECT_EQ(console.ColorAt(1, 7), 7);
}

TEST_F(LanguageTest, HelpWritesControlBytesAsCharactersAndEndsAtTheEndOfText) {
  // The last line has no line end and no semicolon line follows, so the help has to stop at the
  // end of the text.
  disk.AddFile(name, "[1]\r\n\x1B[31mred\r\nlast");
  ASSERT_FALSE(RunToEnd([] { LoadLanguage(); }).ended);
  Ending end = RunToEnd([] { ShowHelp(); });
  EXPECT_EQ(end.code, 0);
  // The escape byte, 0x1B or 27, takes a cell of its own in the first column. Were it acted on as
  // a colour sequence, the cell would hold something else.
  EXPECT_EQ(console.Screen().At(1, 5).character, 27);
  EXPECT_EQ(console.Row(5), "\x1B[31mred");
  EXPECT_EQ(console.Row(6), "last");
  EXPECT_EQ(console.Row(7), "");
}

}  // namespace
