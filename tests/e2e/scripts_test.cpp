// The program in shell scripts, as their writers use it: loops over a list
// with the list on standard input, answers piped or in a file, bytes after
// them for the next reader. Only a terminal is a keyboard: no byte of a
// script's input is a key, each answer is its line as written, and what
// follows the last answer stays for whoever reads next.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "e2e/job_run.h"

namespace {

struct ScriptCase : NamedCase {
  std::map<std::string, std::string> files;  // made before the script runs
  std::string script;                        // run by sh, the program as "$Z"
  int exitCode;
  std::string err;                           // standard error, whole
  std::string outEnd;                        // how standard output ends
  std::map<std::string, std::string> after;  // files and what they hold after
  std::vector<std::string> absent{};         // files that must not be there
};

class ShellScript : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ShellScript, DoesWhatItsLinesSay) {
  const ScriptCase& c = GetParam();
  TempDir dir;
  for (const auto& [name, bytes] : c.files) WriteFile(dir / name, bytes);
  RunResult run = RunProgram("/bin/sh", {"-c", "Z=\"$0\"; " + c.script, ZUPLAN_BINARY}, dir.path());
  EXPECT_EQ(run.exitCode, c.exitCode) << Shown(run);
  EXPECT_EQ(run.err, c.err) << Shown(run);
  EXPECT_TRUE(run.out.ends_with(c.outEnd)) << Shown(run);
  for (const auto& [name, bytes] : c.after) {
    EXPECT_EQ(ReadFile(dir / name), bytes) << name;
  }
  for (const std::string& name : c.absent) EXPECT_FALSE(FileExists(dir / name)) << name;
  EXPECT_FALSE(FileExists(dir / kTemporary));
}

const std::map<std::string, std::string> kThreeFiles = {{"a.bin", "aaaaaaaa"},
                                                        {"b.bin", "bbbbbbbb"},
                                                        {"c.bin", "cccccccc"},
                                                        {"list.txt", "a.bin\nb.bin\nc.bin\n"}};

INSTANTIATE_TEST_SUITE_P(
    Scripts, ShellScript,
    ::testing::Values(
        // The loop's list is the program's standard input too: not a byte of
        // it is taken.
        ScriptCase{{"WhileReadLoop"},
                   kThreeFiles,
                   "while read f; do \"$Z\" \"$f\" \"$f.part\" 0 4 /P >/dev/null || exit; done "
                   "< list.txt; echo done",
                   0,
                   "",
                   "done\n",
                   {{"a.bin.part", "aaaa"}, {"b.bin.part", "bbbb"}, {"c.bin.part", "cccc"}}},
        ScriptCase{{"EchoIntoAJob"},
                   {{"a.bin", "0123456789"}},
                   "echo x | { \"$Z\" a.bin o5 0 0; cat; }",
                   0,
                   "",
                   "x\n",
                   {{"o5", "0123456789"}}},
        ScriptCase{{"YesAnswersTheQuestion"},
                   {{"f", "0123456789"}},
                   "yes S | \"$Z\" f f 2 0",
                   0,
                   "",
                   "",
                   {{"f", "23456789"}}},
        // An answer file as Notepad writes it: a byte-order mark, CR LF,
        // blanks before the line ends, an empty last line.
        ScriptCase{{"AnswerFileFromAnEditor"},
                   {{"a.bin", "0123456789"},
                    {"answers.txt",
                     "\xEF\xBB\xBF"
                     "a.bin \r\nout.bin \r\n2\r\n3\r\n\r\n\r\n"}},
                   "\"$Z\" < answers.txt",
                   0,
                   "",
                   "",
                   {{"out.bin", "234"}}},
        // From a file as from a pipe, what follows the answers is the next
        // reader's.
        ScriptCase{{"RestOfAFileForTheNextReader"},
                   {{"a.bin", "0123456789"}, {"answers.txt", "a.bin\nout.bin\n2\n3\n\nrest\n"}},
                   "{ \"$Z\" >/dev/null; cat; } < answers.txt",
                   0,
                   "",
                   "rest\n",
                   {{"out.bin", "234"}}},
        ScriptCase{{"RestOfAPipeForTheNextReader"},
                   {{"a.bin", "0123456789"}, {"old.bin", "old"}},
                   "printf 'A\\nrest\\n' | { \"$Z\" a.bin old.bin 1 2 >/dev/null; cat; }",
                   0,
                   "",
                   "rest\n",
                   {{"old.bin", "old12"}}},
        ScriptCase{{"LeftArrowInAName"},
                   {{"a.bin", "0123456789"}},
                   "printf 'a.bin\\nab\\033[Dc\\n0\\n4\\n\\n' | \"$Z\"",
                   1,
                   "zuplan: standard input: the answer to DESTINO 'ab'$'\\033''[Dc' holds a "
                   "control character\n",
                   "",
                   {{"a.bin", "0123456789"}},
                   {"abc", "acb", "ab"}},
        ScriptCase{{"BackspaceInANumber"},
                   {{"a.bin", "0123456789"}},
                   "printf 'a.bin\\nout.bin\\n12\\b\\b9\\n1\\n\\n' | \"$Z\"",
                   1,
                   "zuplan: standard input: the answer to POS_ORIGEN '12'$'\\b\\b''9' holds a "
                   "control character\n",
                   "",
                   {{"a.bin", "0123456789"}},
                   {"out.bin"}},
        // A sequence alone named no destination, so the source itself: now
        // the answer is refused, and the source stays whole.
        ScriptCase{{"SequenceAloneAsTheDestination"},
                   {{"a.bin", "0123456789"}},
                   "printf 'a.bin\\n\\033[1;9A\\n2\\n0\\n\\nS\\n' | \"$Z\"",
                   1,
                   "zuplan: standard input: the answer to DESTINO $'\\033''[1;9A' holds a "
                   "control character\n",
                   "",
                   {{"a.bin", "0123456789"}}},
        ScriptCase{{"EscAloneAbandons"},
                   {{"a.bin", "0123456789"}},
                   "printf 'a.bin\\n\\033\\n' | \"$Z\"",
                   1,
                   "zuplan: aborted by the user: nothing was written\n",
                   "",
                   {{"a.bin", "0123456789"}}},
        ScriptCase{{"NoAtTheQuestion"},
                   {{"a.bin", "0123456789"}},
                   "echo N | \"$Z\" a.bin a.bin 2 0",
                   1,
                   "zuplan: aborted by the user: nothing was written\n",
                   "",
                   {{"a.bin", "0123456789"}}},
        ScriptCase{{"InputEndsBeforeAnAnswer"},
                   {{"a.bin", "0123456789"}},
                   "printf 'a.bin\\nout.bin\\n0\\n4' | \"$Z\"",
                   255,
                   "zuplan: standard input ended before the answer to CUANTO\n",
                   "",
                   {},
                   {"out.bin"}}),
    CaseName());

// The flags of the program's standard input, as the system shows them.
int InputFlags(pid_t pid) {
  std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/0");
  std::string field;
  while (info >> field) {
    if (field == "flags:") {
      std::string octal;
      info >> octal;
      return static_cast<int>(std::stoul(octal, nullptr, 8));
    }
  }
  return -1;
}

// Whoever reads standard input after the program shares its open file: the
// program sets no flag on it, not even while it copies.
TEST(ScriptInput, KeepsTheFlagsItHad) {
  TempDir dir;
  WriteFile(dir / "holes.bin", "");
  ASSERT_EQ(::truncate((dir / "holes.bin").c_str(), 2LL << 30), 0);
  ASSERT_EQ(::mkfifo((dir / "input").c_str(), 0600), 0);
  const int writer = ::open((dir / "input").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  BackgroundProgram program = StartProgram(
      ZUPLAN_BINARY, {"holes.bin", "part.bin", "0", "0", "$5A", "/P"}, dir.path(), dir / "input");
  // Copying: the console has long been set up.
  while (SizeOf(dir / "part.bin") <= 0 && !program.Ended()) usleep(1000);
  const int flags = InputFlags(program.pid);
  ::kill(program.pid, SIGINT);
  RunResult run = WaitForProgram(program);
  ::close(writer);
  ASSERT_GE(flags, 0) << Shown(run);
  EXPECT_EQ(flags & (O_ASYNC | O_NONBLOCK), 0) << std::oct << flags;
  EXPECT_EQ(run.exitCode, 255) << Shown(run);
}

}  // namespace
