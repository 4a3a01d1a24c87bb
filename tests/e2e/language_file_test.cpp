#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/files.h"
#include "support/language_fixture.h"
#include "support/named_case.h"
#include "support/scoped_variable.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(LanguageFile, MissingFileIsWrittenBesideTheProgramAndLaterLeftAlone) {
  TempDir dir;
  std::string program = CopyProgram(ZUPLAN_BINARY, dir.path());
  RunResult first = RunProgram(program, {"/?"}, dir.path());
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_TRUE(Contains(
      first.out, "ZUPLAN [ORIGEN DESTINO POS_ORIGEN CUANTO [BYTE_CODIF]] [[/|-]S] [[/|-]A|P]"));
  EXPECT_TRUE(Contains(first.out, "O simplemente, ejecútalo sin parámetros.")) << first.out;
  EXPECT_FALSE(Contains(first.out, "Aquí acaba la ayuda"));
  ASSERT_EQ(ReadFile(dir / "zuplan.LNG"), DefaultLanguageFixture());
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"zuplan", "zuplan.LNG"}));

  struct stat before, after;
  ASSERT_EQ(stat((dir / "zuplan.LNG").c_str(), &before), 0);
  RunResult second = RunProgram(program, {"/?"}, dir.path());
  EXPECT_EQ(second.exitCode, 0) << second.err;
  ASSERT_EQ(stat((dir / "zuplan.LNG").c_str(), &after), 0);
  EXPECT_EQ(ReadFile(dir / "zuplan.LNG"), DefaultLanguageFixture());
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST(LanguageFile, RunsStartedTogetherAllReadTheWholeFile) {
  TempDir dir;
  std::string program = CopyProgram(ZUPLAN_BINARY, dir.path());
  std::vector<RunResult> runs(12);
  std::vector<std::thread> threads;
  threads.reserve(runs.size());
  for (auto& run : runs) {
    threads.emplace_back([&run, &program, &dir] { run = RunProgram(program, {"/?"}, dir.path()); });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& run : runs) {
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "O simplemente, ejecútalo sin parámetros.")) << run.out;
  }
  EXPECT_EQ(ReadFile(dir / "zuplan.LNG"), DefaultLanguageFixture());
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"zuplan", "zuplan.LNG"}));
}

// The program as an installation lays it out: bin/zuplan with
// share/zuplan/ beside bin/; the shared file only when given.
std::string InstallProgram(const TempDir& dir, const char* sharedFile) {
  mkdir((dir / "bin").c_str(), 0755);
  mkdir((dir / "share").c_str(), 0755);
  mkdir((dir / "share/zuplan").c_str(), 0755);
  if (sharedFile != nullptr) WriteFile(dir / "share/zuplan/zuplan.LNG", sharedFile);
  return CopyProgram(ZUPLAN_BINARY, dir / "bin");
}

// An installed program whose shared file is missing neither writes one
// beside itself (it would belong to no package, stay after removal and hide
// every later file) nor says a word: the built-in texts serve.
TEST(LanguageFile, InstalledProgramWithoutAFileWritesNothingBesideItself) {
  TempDir dir;
  ScopedVariable settings("XDG_CONFIG_HOME", (dir / "config").c_str());
  std::string program = InstallProgram(dir, nullptr);
  WriteFile(dir / "a.dat", "0123456789");
  RunResult copied = RunProgram(program, {"a.dat", "b.dat", "2", "0"}, dir.path());
  EXPECT_EQ(copied.exitCode, 0) << copied.out << copied.err;
  EXPECT_EQ(copied.err, "");
  EXPECT_TRUE(Contains(copied.out, "Se han copiado 8 bytes.")) << copied.out;
  RunResult help = RunProgram(program, {"/?"}, dir.path());
  EXPECT_EQ(help.exitCode, 0) << help.err;
  EXPECT_TRUE(Contains(help.out, "O simplemente, ejecútalo sin parámetros.")) << help.out;
  EXPECT_EQ(Entries(dir / "bin"), std::vector<std::string>{"zuplan"});
  EXPECT_EQ(Entries(dir / "share/zuplan"), std::vector<std::string>{});
  EXPECT_FALSE(FileExists(dir / "config"));
}

// Each user may have a file of their own, read before the installation's,
// from $XDG_CONFIG_HOME (when it is an absolute path) or else ~/.config.
TEST(LanguageFile, TheUsersOwnFileComesBeforeTheInstallations) {
  TempDir dir;
  std::string program = InstallProgram(dir, DefaultLanguageFixture().c_str());
  mkdir((dir / "home").c_str(), 0755);
  mkdir((dir / "home/.config").c_str(), 0755);
  mkdir((dir / "home/.config/zuplan").c_str(), 0755);
  WriteFile(dir / "home/.config/zuplan/zuplan.LNG", kEnglishLanguageFile);
  ScopedVariable home("HOME", (dir / "home").c_str());
  for (const char* settings : {static_cast<const char*>(nullptr), "", "home/.config"}) {
    ScopedVariable variable("XDG_CONFIG_HOME", settings);
    RunResult help = RunProgram(program, {"/?"}, dir.path());
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_TRUE(Contains(help.out, "zuplan SOURCE DEST POS COUNT")) << help.out;
  }
  mkdir((dir / "settings").c_str(), 0755);
  mkdir((dir / "settings/zuplan").c_str(), 0755);
  WriteFile(dir / "settings/zuplan/zuplan.LNG", "[1]\r\nMine alone.\r\n;\r\n");
  ScopedVariable settings("XDG_CONFIG_HOME", (dir / "settings").c_str());
  RunResult help = RunProgram(program, {"/?"}, dir.path());
  EXPECT_EQ(help.exitCode, 0) << help.err;
  EXPECT_TRUE(Contains(help.out, "Mine alone.")) << help.out;
  // Its letters are the answers: Y, not S, replaces the source.
  WriteFile(dir / "a.dat", "0123456789");
  ScopedVariable english("XDG_CONFIG_HOME", (dir / "home/.config").c_str());
  RunResult replaced = RunProgram(program, {"a.dat", "a.dat", "2", "0"}, dir.path(), "S\nY\n");
  EXPECT_EQ(replaced.exitCode, 0) << replaced.out;
  EXPECT_EQ(ReadFile(dir / "a.dat"), "23456789");
  // A user's file that is refused (here a FIFO, never waited for) gives
  // way to the installation's.
  mkdir((dir / "fifo").c_str(), 0755);
  mkdir((dir / "fifo/zuplan").c_str(), 0755);
  ASSERT_EQ(mkfifo((dir / "fifo/zuplan/zuplan.LNG").c_str(), 0644), 0);
  ScopedVariable refused("XDG_CONFIG_HOME", (dir / "fifo").c_str());
  RunResult installations = RunProgram(program, {"/?"}, dir.path(), "", 20);
  EXPECT_EQ(installations.exitCode, 0) << "killed after 20 s: -1; " << installations.err;
  EXPECT_TRUE(Contains(installations.out, "O simplemente, ejecútalo sin parámetros."))
      << installations.out;
  EXPECT_EQ(Entries(dir / "bin"), std::vector<std::string>{"zuplan"});
}

// The administrator's file, zuplan/zuplan.LNG in the prefix's etc/ (the
// prefix here being the test's folder), gives the machine its language:
// after the user's own, before the installation's, and only while nobody
// but its owner, root or the user, may write it or a folder above it.
TEST(LanguageFile, TheAdministratorsFileComesBetweenTheUsersAndTheInstallations) {
  TempDir dir;
  std::string program = InstallProgram(dir, DefaultLanguageFixture().c_str());
  mkdir((dir / "etc").c_str(), 0755);
  mkdir((dir / "etc/zuplan").c_str(), 0755);
  const std::string machines = dir / "etc/zuplan/zuplan.LNG";
  WriteFile(machines, ReadFile(ZUPLAN_LANGUAGES "/english.LNG"));
  chmod(machines.c_str(), 0644);
  ScopedVariable settings("XDG_CONFIG_HOME", (dir / "settings").c_str());
  RunResult version = RunProgram(program, {"--version"}, dir.path());
  EXPECT_TRUE(Contains(version.out, "\nLanguage file: " + machines + "\n")) << version.out;
  RunResult help = RunProgram(program, {"/?"}, dir.path());
  EXPECT_TRUE(Contains(help.out, "To run this program, type:")) << help.out;
  EXPECT_EQ(help.err, "");

  mkdir((dir / "settings").c_str(), 0755);
  mkdir((dir / "settings/zuplan").c_str(), 0755);
  WriteFile(dir / "settings/zuplan/zuplan.LNG", "[1]\nMine alone.\n;\n");
  RunResult users = RunProgram(program, {"/?"}, dir.path());
  EXPECT_TRUE(Contains(users.out, "Mine alone.")) << users.out;
  unlink((dir / "settings/zuplan/zuplan.LNG").c_str());

  const struct {
    std::string made;  // chmod 0777 makes it anyone's to write
    std::string why;
  } distrusted[] = {
      {machines, "may be written by others"},
      {dir / "etc", "the folder " + (dir / "etc") + " above it may be written by others"},
  };
  for (const auto& c : distrusted) {
    chmod(c.made.c_str(), 0777);
    RunResult passed = RunProgram(program, {"/?"}, dir.path());
    chmod(c.made.c_str(), 0755);
    EXPECT_TRUE(Contains(passed.out, "O simplemente, ejecútalo sin parámetros.")) << passed.out;
    EXPECT_EQ(passed.err, "zuplan: " + machines + ": " + c.why + "; passed over\n");
  }
  EXPECT_EQ(Entries(dir / "bin"), std::vector<std::string>{"zuplan"});
}

// A portable program reads no file of the machine's: the one in etc/ beside
// its folder is never looked at, and its default is written beside it.
TEST(LanguageFile, APortableProgramNeverReadsTheAdministratorsFile) {
  TempDir dir;
  mkdir((dir / "bin").c_str(), 0755);
  std::string program = CopyProgram(ZUPLAN_BINARY, dir / "bin");
  mkdir((dir / "etc").c_str(), 0755);
  mkdir((dir / "etc/zuplan").c_str(), 0755);
  WriteFile(dir / "etc/zuplan/zuplan.LNG", kEnglishLanguageFile);
  RunResult help = RunProgram(program, {"/?"}, dir.path());
  EXPECT_TRUE(Contains(help.out, "O simplemente, ejecútalo sin parámetros.")) << help.out;
  EXPECT_EQ(ReadFile(dir / "bin/zuplan.LNG"), DefaultLanguageFixture());
}

// A portable program's own file comes first; without one, the user's is
// read and nothing is written.
TEST(LanguageFile, PortableProgramReadsItsOwnFileThenTheUsers) {
  TempDir dir;
  std::string program = CopyProgram(ZUPLAN_BINARY, dir.path());
  mkdir((dir / "settings").c_str(), 0755);
  mkdir((dir / "settings/zuplan").c_str(), 0755);
  WriteFile(dir / "settings/zuplan/zuplan.LNG", kEnglishLanguageFile);
  ScopedVariable settings("XDG_CONFIG_HOME", (dir / "settings").c_str());
  RunResult users = RunProgram(program, {"/?"}, dir.path());
  EXPECT_TRUE(Contains(users.out, "zuplan SOURCE DEST POS COUNT")) << users.out;
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"settings", "zuplan"}));
  WriteFile(dir / "zuplan.LNG", DefaultLanguageFixture());
  RunResult own = RunProgram(program, {"/?"}, dir.path());
  EXPECT_TRUE(Contains(own.out, "O simplemente, ejecútalo sin parámetros.")) << own.out;
}

// Runs the program copied into `dir` where it can write nothing: as nobody
// when the tests run as root (permissions do not hold for root), else with
// the directory made read-only. False when that cannot be arranged.
bool RunWhereNothingCanBeWritten(const TempDir& dir, const std::string& program,
                                 const std::vector<std::string>& parameters, RunResult* run) {
  std::string binary = program;
  std::vector<std::string> arguments = parameters;
  if (geteuid() == 0) {
    chmod(dir.path().c_str(), 0755);
    const char* setpriv = "/usr/bin/setpriv";
    std::vector<std::string> asNobody = {"--reuid=65534", "--regid=65534", "--clear-groups"};
    if (access(setpriv, X_OK) != 0) return false;
    std::vector<std::string> probe = asNobody;
    probe.push_back("/bin/true");
    if (RunProgram(setpriv, probe, dir.path()).exitCode != 0) return false;
    binary = setpriv;
    arguments = asNobody;
    arguments.push_back(program);
    arguments.insert(arguments.end(), parameters.begin(), parameters.end());
  } else {
    chmod(dir.path().c_str(), 0555);
  }
  *run = RunProgram(binary, arguments, dir.path());
  chmod(dir.path().c_str(), 0700);
  return true;
}

TEST(LanguageFile, NoFileWhereNothingCanBeWrittenLeavesTheBuiltInTextsWithoutAWord) {
  TempDir dir;
  std::string program = CopyProgram(ZUPLAN_BINARY, dir.path());
  RunResult help;
  if (!RunWhereNothingCanBeWritten(dir, program, {"/?"}, &help)) {
    GTEST_SKIP() << "running as root and cannot run a program as nobody";
  }
  EXPECT_EQ(help.exitCode, 0) << help.out << help.err;
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(Contains(help.out, "O simplemente, ejecútalo sin parámetros.")) << help.out;

  RunResult plain;
  ASSERT_TRUE(RunWhereNothingCanBeWritten(dir, program, {"--help"}, &plain));
  EXPECT_EQ(plain.exitCode, 0) << plain.out << plain.err;
  EXPECT_EQ(plain.err, "");
  EXPECT_TRUE(Contains(plain.out, "O simplemente, ejec")) << plain.out;

  RunResult missing;
  ASSERT_TRUE(
      RunWhereNothingCanBeWritten(dir, program, {"nosuch.dat", "out.dat", "0", "0"}, &missing));
  EXPECT_EQ(missing.exitCode, 2) << missing.out << missing.err;
  EXPECT_TRUE(Contains(missing.out, "Error abriendo el fichero de origen")) << missing.out;
  EXPECT_EQ(missing.err, "zuplan: nosuch.dat: No such file or directory\n");
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"zuplan"});
}

class EditedLanguageFile : public ::testing::Test {
 protected:
  void SetUp() override {
    program = CopyProgram(ZUPLAN_BINARY, dir.path());
    WriteFile(dir / "zuplan.LNG", kEnglishLanguageFile);
    chmod((dir / "zuplan.LNG").c_str(), 0444);  // read all the same
  }
  void TearDown() override { EXPECT_EQ(ReadFile(dir / "zuplan.LNG"), kEnglishLanguageFile); }

  RunResult Run(const std::vector<std::string>& arguments, const std::string& input = "") {
    return RunProgram(program, arguments, dir.path(), input);
  }

  TempDir dir;
  std::string program;
};

TEST_F(EditedLanguageFile, ChangesTheTextsShown) {
  RunResult help = Run({"/?"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(Contains(help.out, "Cutter - v " ZUPLAN_PROJECT_VERSION)) << help.out;
  EXPECT_TRUE(Contains(help.out, "zuplan SOURCE DEST POS COUNT"));
  EXPECT_FALSE(Contains(help.out, "Zuplanero"));

  RunResult missing = Run({"nosuch.dat", "out.dat", "0", "0"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_TRUE(Contains(missing.out, "Error!")) << missing.out;
  EXPECT_TRUE(Contains(missing.out, "No source"));

  WriteFile(dir / "a.dat", "0123456789");
  RunResult copied = Run({"a.dat", "b.dat", "2", "0"});
  EXPECT_EQ(copied.exitCode, 0);
  EXPECT_TRUE(Contains(copied.out, "Copied 8 bytes.")) << copied.out;
}

TEST_F(EditedLanguageFile, ItsLettersAnswerTheQuestions) {
  WriteFile(dir / "a.dat", "0123456789");
  // N and S are no answers now; Y is yes.
  RunResult replaced = Run({"a.dat", "a.dat", "2", "0"}, "N\nS\nY\n");
  EXPECT_EQ(replaced.exitCode, 0) << replaced.out;
  EXPECT_EQ(ReadFile(dir / "a.dat"), "23456789");

  RunResult quit = Run({"a.dat", "a.dat", "2", "0"}, "Q");
  EXPECT_EQ(quit.exitCode, 1);
  EXPECT_TRUE(Contains(quit.out, "Aborted.")) << quit.out;

  WriteFile(dir / "b.dat", "old");
  // A is no answer now; O overwrites.
  RunResult overwritten = Run({"a.dat", "b.dat", "0", "0"}, "A\nO\n");
  EXPECT_EQ(overwritten.exitCode, 0) << overwritten.out;
  EXPECT_EQ(ReadFile(dir / "b.dat"), "23456789");
}

TEST_F(EditedLanguageFile, ItsLettersAreTheSwitches) {
  WriteFile(dir / "a.dat", "0123456789");
  WriteFile(dir / "b.dat", "old");
  RunResult appended = Run({"a.dat", "b.dat", "0", "3", "/E"});
  EXPECT_EQ(appended.exitCode, 0) << appended.out;
  EXPECT_EQ(ReadFile(dir / "b.dat"), "old012");

  // /A is no switch now, so the question is asked; E answers it.
  RunResult asked = Run({"a.dat", "b.dat", "0", "1", "/A"}, "E");
  EXPECT_EQ(asked.exitCode, 0) << asked.out;
  EXPECT_EQ(ReadFile(dir / "b.dat"), "old0120");

  RunResult overwritten = Run({"a.dat", "b.dat", "0", "2", "-W"});
  EXPECT_EQ(overwritten.exitCode, 0) << overwritten.out;
  EXPECT_EQ(ReadFile(dir / "b.dat"), "01");

  // O replaces the source without the same-file question; the destination
  // question follows, and O answers it.
  RunResult silent = Run({"a.dat", "a.dat", "5", "0", "/O"}, "O");
  EXPECT_EQ(silent.exitCode, 0) << silent.out;
  EXPECT_EQ(ReadFile(dir / "a.dat"), "56789");
}

// The file's letters are code page 437; the command line is UTF-8. A switch
// letter beyond ASCII matches as the user types it.
TEST(LanguageFile, SwitchLetterBeyondAsciiMatchesAsTyped) {
  TempDir dir;
  std::string program = CopyProgram(ZUPLAN_BINARY, dir.path());
  // Overwriting without a question is \xA5, a capital N with tilde.
  std::string file = kEnglishLanguageFile;
  file.replace(file.rfind("W\r\n"), 1, "\xA5");
  WriteFile(dir / "zuplan.LNG", file);
  WriteFile(dir / "a.dat", "0123456789");
  WriteFile(dir / "b.dat", "old");
  // No input: a question would end the run with 255.
  RunResult overwritten =
      RunProgram(program, {"a.dat", "b.dat", "0", "4", "/\xC3\x91"}, dir.path());
  EXPECT_EQ(overwritten.exitCode, 0) << overwritten.out;
  EXPECT_EQ(ReadFile(dir / "b.dat"), "0123");
  // The file's own byte, typed raw, is no UTF-8 and no switch.
  RunResult asked = RunProgram(program, {"a.dat", "b.dat", "0", "2", "/\xA5"}, dir.path());
  EXPECT_EQ(asked.exitCode, 255) << asked.out;
  EXPECT_EQ(ReadFile(dir / "b.dat"), "0123");
  EXPECT_EQ(ReadFile(dir / "zuplan.LNG"), file);
}

TEST(LanguageFile, Utf8FileIsShownInItsOwnLetters) {
  TempDir dir;
  std::string program = CopyProgram(ZUPLAN_BINARY, dir.path());
  const std::string file = "[1 Ayuda]\r\nAyuda en español: ¿sí?\r\n;\r\n";
  WriteFile(dir / "zuplan.LNG", file);
  RunResult run = RunProgram(program, {"/?"}, dir.path());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(Contains(run.out, "Ayuda en español: ¿sí?")) << run.out;
  EXPECT_EQ(ReadFile(dir / "zuplan.LNG"), file);
}

TEST(LanguageFile, EscapeByteInTheHelpNeverReachesTheOutput) {
  TempDir dir;
  std::string program = CopyProgram(ZUPLAN_BINARY, dir.path());
  WriteFile(dir / "zuplan.LNG", "[1]\r\n\x1B[31mred\r\n;\r\n");
  RunResult run = RunProgram(program, {"/?"}, dir.path());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out.find('\x1B'), std::string::npos);
  EXPECT_TRUE(Contains(run.out, "←[31mred")) << run.out;
}

// Only a regular file of at most 1 MiB is read as the language file:
// anything else is a file that cannot be read, never waited for or read
// from, and left as it is.
struct UnreadableCase {
  std::string name;
  enum { kPipe, kLinkToADevice, kHugeFile } kind;
};

void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }

class UnreadableLanguageFile : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableLanguageFile, IsNeitherWaitedForNorRead) {
  const UnreadableCase& c = GetParam();
  TempDir dir;
  std::string program = CopyProgram(ZUPLAN_BINARY, dir.path());
  const std::string file = dir / "zuplan.LNG";
  std::string huge = kEnglishLanguageFile;
  switch (c.kind) {
    case UnreadableCase::kPipe: ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); break;
    case UnreadableCase::kLinkToADevice: ASSERT_EQ(symlink("/dev/null", file.c_str()), 0); break;
    case UnreadableCase::kHugeFile:
      huge.resize(2 << 20, 'x');
      WriteFile(file, huge);
      break;
  }
  struct stat before;
  ASSERT_EQ(lstat(file.c_str(), &before), 0);
  RunResult run = RunProgram(program, {"/?"}, dir.path(), "", 20);
  // As a file that cannot be read: the built-in texts serve.
  EXPECT_EQ(run.exitCode, 0) << "killed after 20 s: -1; " << run.out << run.err;
  EXPECT_TRUE(Contains(run.out, "O simplemente, ejecútalo sin parámetros.")) << run.out;
  EXPECT_FALSE(Contains(run.out, "Cutter"));
  struct stat after;
  ASSERT_EQ(lstat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_ino, before.st_ino);
  if (c.kind == UnreadableCase::kHugeFile) {
    EXPECT_TRUE(ReadFile(file) == huge);
  }
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"zuplan", "zuplan.LNG"}));
}

INSTANTIATE_TEST_SUITE_P(
    LanguageFile, UnreadableLanguageFile,
    ::testing::Values(UnreadableCase{"APipe", UnreadableCase::kPipe},
                      UnreadableCase{"ALinkToADevice", UnreadableCase::kLinkToADevice},
                      UnreadableCase{"AFileOf2MiB", UnreadableCase::kHugeFile}),
    CaseName());

}  // namespace
