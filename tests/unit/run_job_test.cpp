/*
 * Runs whole copy jobs against a disk and a console held in memory and checks what each leaves
 * behind: the files with their attributes and times, the screen, the exit code and the line for
 * standard error. A test sets up files and waiting keys, fills the global TheJob through SetJob,
 * may plant a failure, a Ctrl-C or a swap of files at a chosen disk call, and then calls Run. Run
 * lets RunJob go on until the program would end and hands back an Ending, which ExpectCompletion,
 * ExpectError and ExpectAbort compare with the screen. Hooks and keys have to be in place before
 * Run. The tables go from counts and questions to early ends, failures and files swapped by other
 * users.
 */
#include "job/run_job.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "job/job.h"
#include "job/replacing_road.h"
#include "messages/catalogue.h"
#include "params/dialogue.h"
#include "platform/break_flag.h"
#include "platform/console.h"
#include "platform/program_end.h"
#include "support/files.h"
#include "support/named_case.h"
#include "support/program_trap.h"

namespace {

// All four attribute bits at once, so that losing or clearing any one of them shows in a
// comparison.
constexpr uint16_t kAllBits = kArchive | kReadOnly | kHidden | kSystem;

class RunJobTest : public ProgramTest {
 protected:
  // However it ends, the run leaves the job as the user gave it.
  Ending Run() {
    // TheJob is global and RunJob works on it directly, so a copy is kept for the comparison. The
    // check is an EXPECT because ASSERT cannot be used in a function that returns a value.
    const Job given = TheJob;
    Ending end = RunToEnd([] { RunJob(); });
    EXPECT_EQ(TheJob, given) << "the job changed by the run";
    return end;
  }

  // Fills the five values of the job and leaves the switches alone, so a test may set
  // replaceSourceSilently, askIfDestinationExists and appendToDestination before or after this
  // call. An xorByte of -1 means the bytes are copied uncoded.
  void SetJob(const std::string& origen, const std::string& destino, int32_t pos, int32_t count,
              int32_t xorByte = -1) {
    TheJob.ORIGEN = origen;
    TheJob.DESTINO = destino;
    TheJob.POS_ORIGEN = pos;
    TheJob.CUANTO = count;
    TheJob.BYTE_CODIF = xorByte;
  }

  // The default letters S N S A P, or others.
  void SetLetters(const std::string& letters) {
    // KeyLetter counts from 1, so letters[0] goes to KeyLetter[1]. With "JNSAP" the yes of the
    // same-file question becomes J. An empty string changes nothing and leaves the built-in
    // letters.
    for (size_t i = 0; i < letters.size(); ++i) Catalogue.KeyLetter[i + 1] = letters[i];
  }

  // Looks at each of the 25 rows by itself, so a text that runs on from one row into the next is
  // not found.
  bool ScreenShows(const std::string& text) const {
    for (int row = 1; row <= 25; ++row) {
      if (console.Row(row).find(text) != std::string::npos) return true;
    }
    return false;
  }

  // The screen of a finished job: the count centred on row 5 in colour 15 from column 28, the
  // first after 27 blanks, then the cursor on row 7 in the ordinary colour 7. A failed ASSERT here
  // leaves this helper but not the test that called it.
  void ExpectCompletion(const Ending& end, int64_t count) {
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.code, 0) << end.report;
    const std::string line =
        std::string(27, ' ') + "Se han copiado " + std::to_string(count) + " bytes.";
    EXPECT_EQ(console.Row(5), line);
    for (int c = 28; c <= static_cast<int>(line.size()); ++c) EXPECT_EQ(console.ColorAt(c, 5), 15);
    EXPECT_NE(console.Row(2), "");  // the title
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 7);
    EXPECT_EQ(console.Screen().Color(), 7);
  }

  // The numbered error is looked up in the catalogue by its exit code. Blanks at the end of the
  // text are cut off before the search, because a screen row is handed back without the blanks
  // that follow its last character.
  void ExpectError(const Ending& end, int code) {
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.code, code) << end.report;
    const std::string& text = Catalogue.Text(static_cast<Error>(code));
    EXPECT_NE(console.Row(6).find(text.substr(0, text.find_last_not_of(' ') + 1)),
              std::string::npos)
        << console.Row(6);
    // Errors of the job also tell standard error which file and why.
    EXPECT_EQ(end.report.rfind("zuplan: ", 0), 0u) << end.report;
    EXPECT_EQ(end.report.find('\n'), std::string::npos) << end.report;
  }

  // An abort by the user has exit code 1 and its text on row 5; it has neither the number of an
  // error nor the 255 of a break.
  void ExpectAbort(const Ending& end) {
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.code, 1) << end.report;
    EXPECT_EQ(console.Row(5), std::string(28, ' ') + Catalogue.Text(Interface::kAbortedByUser));
  }

  // The 1000 bytes that most of the tables reckon with: a count or position in a case is to be
  // read against this size.
  const std::string source = PatternBytes(1000);
};

// ---- Counts and the boundaries of error 3 ----

struct CountCase {
  // CUANTO has three readings. 0 takes everything from pos to the end; a positive number takes
  // that many bytes; a negative one leaves that many off the end. From 200 in 1000 bytes, 0 gives
  // 800, 50 gives 50 and -100 gives 700.
  int32_t pos;
  int32_t cuanto;
  int64_t copied;  // -1: error 3
};

// Lets GoogleTest name a failing case by its numbers in place of a dump of its bytes.
void PrintTo(const CountCase& c, std::ostream* out) {
  *out << "pos " << c.pos << " cuanto " << c.cuanto << " -> ";
  if (c.copied < 0) {
    *out << "error 3";
  } else {
    *out << c.copied;
  }
}

// The parameter comes through WithParamInterface because RunJobTest already brings the Test base
// class; TestWithParam would bring in a second one.
class CountTest : public RunJobTest, public ::testing::WithParamInterface<CountCase> {};

// The source is read-only, hidden and system too, and must be so afterwards whether the job
// completes or is refused. Where the count does not fit, the refusal has to come before b.dat is
// created.
TEST_P(CountTest, ResolvesCuantoAgainstTheSize) {
  const CountCase& c = GetParam();
  disk.AddFile("a.dat", source, kAllBits);
  SetJob("a.dat", "b.dat", c.pos, c.cuanto);
  Ending end = Run();
  EXPECT_EQ(disk.Get("a.dat").data, source);
  if (c.copied < 0) {
    ExpectError(end, 3);
    EXPECT_FALSE(disk.Exists("b.dat"));
    EXPECT_EQ(disk.Get("a.dat").attributes, kAllBits);
    return;
  }
  ExpectCompletion(end, c.copied);
  EXPECT_EQ(disk.Get("b.dat").data,
            source.substr(static_cast<size_t>(c.pos), static_cast<size_t>(c.copied)));
  EXPECT_EQ(disk.Get("a.dat").attributes, kAllBits);
  EXPECT_EQ(disk.OpenHandles(), 0);
}

// Each limit is tried on both sides. From 500, -500 leaves 0 bytes and completes, while -501 would
// leave -1 and is error 3. A start at 1000 is allowed with nothing to copy; 1001 is not. The rows
// with 2147483647 would overflow if start and count were combined in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, CountTest,
    ::testing::Values(CountCase{200, 0, 800}, CountCase{200, -100, 700}, CountCase{200, 50, 50},
                      CountCase{0, 0, 1000}, CountCase{1000, 0, 0}, CountCase{1001, 0, -1},
                      CountCase{0, -1000, 0}, CountCase{0, -1001, -1}, CountCase{500, -500, 0},
                      CountCase{500, -501, -1}, CountCase{200, 800, 800}, CountCase{200, 801, -1},
                      CountCase{1000, 1, -1}, CountCase{0, 2147483647, -1},
                      CountCase{2147483647, -2147483647, -1}, CountCase{2147483647, 0, -1}));

// Error 3 tells standard error the sizes involved, the numbers as given.
struct OutsideCase : NamedCase {
  // Start and count as the user gave them, since the line repeats both; the number of bytes needed
  // is worked out by the job.
  int32_t pos;
  int32_t cuanto;
  const char* line;
};

class PieceOutsideTest : public RunJobTest, public ::testing::WithParamInterface<OutsideCase> {};

// ExpectError alone would accept any single line that begins with the program's name, so the whole
// line is compared here as well.
TEST_P(PieceOutsideTest, NamesTheSourceAndTheSizes) {
  disk.AddFile("a.dat", source);
  SetJob("a.dat", "b.dat", GetParam().pos, GetParam().cuanto);
  Ending end = Run();
  ExpectError(end, 3);
  EXPECT_EQ(end.report, GetParam().line);
}

// The bytes needed are the start plus the size of the count, whatever its sign: 200 + 801, 1001 +
// 0 and 300 + 701 all give 1001. In the last two rows the sum is 4000000000, more than an int32_t
// can hold, so it has to be formed in a wider type.
INSTANTIATE_TEST_SUITE_P(
    Sizes, PieceOutsideTest,
    ::testing::Values(OutsideCase{"CountPastTheEnd", 200, 801,
                                  "zuplan: a.dat: the file holds 1000 bytes, the piece needs 1001 "
                                  "(from byte 200, count 801)"},
                      OutsideCase{"StartPastTheEnd", 1001, 0,
                                  "zuplan: a.dat: the file holds 1000 bytes, the piece needs 1001 "
                                  "(from byte 1001, count 0)"},
                      OutsideCase{"EndBeforeTheStart", 300, -701,
                                  "zuplan: a.dat: the file holds 1000 bytes, the piece needs 1001 "
                                  "(from byte 300, count -701)"},
                      // The start and the count together pass 32 bits.
                      OutsideCase{"NeededBytesPast32Bits", 2000000000, 2000000000,
                                  "zuplan: a.dat: the file holds 1000 bytes, the piece needs "
                                  "4000000000 (from byte 2000000000, count 2000000000)"},
                      OutsideCase{"NeededBytesBeforeTheEndPast32Bits", 2000000000, -2000000000,
                                  "zuplan: a.dat: the file holds 1000 bytes, the piece needs "
                                  "4000000000 (from byte 2000000000, count -2000000000)"}),
    CaseName());

// ---- Blocks and coding ----

struct BlockCase {
  // Sizes around the 32768-byte block, with the number of bytes copied and the number of looks at
  // the keyboard that follow from them.
  size_t size;
  int32_t pos;
  int32_t cuanto;
  int32_t xorByte;
  int64_t copied;
  int polls;  // one per block
};

void PrintTo(const BlockCase& c, std::ostream* out) {
  *out << "size " << c.size << " pos " << c.pos << " cuanto " << c.cuanto << " XOR " << c.xorByte;
}

class BlockTest : public RunJobTest, public ::testing::WithParamInterface<BlockCase> {};

// The pattern is cut out first and then coded, so the expected bytes do not depend on how the job
// divides the piece into blocks. The number of key polls shows that division from outside.
TEST_P(BlockTest, CopiesEveryBlockCoded) {
  const BlockCase& c = GetParam();
  const std::string big = PatternBytes(c.size, 7);
  disk.AddFile("a.dat", big);
  SetJob("a.dat", "b.dat", c.pos, c.cuanto, c.xorByte);
  ExpectCompletion(Run(), c.copied);
  EXPECT_EQ(
      disk.Get("b.dat").data,
      Coded(big.substr(static_cast<size_t>(c.pos), static_cast<size_t>(c.copied)), c.xorByte));
  EXPECT_EQ(console.KeyPolls(), c.polls);
}

// For 70000 bytes from 5 with 7 left off, 69988 remain: two full blocks make 65536 and a third
// holds the last 4452, hence three polls. An empty piece has no block and no poll. XOR with 0 is a
// coding that changes nothing, unlike -1, which asks for none.
INSTANTIATE_TEST_SUITE_P(
    Sizes, BlockTest,
    ::testing::Values(BlockCase{32768, 0, 0, -1, 32768, 1}, BlockCase{32769, 0, 0, 255, 32769, 2},
                      BlockCase{65536, 0, 0, 42, 65536, 2}, BlockCase{70000, 5, -7, 0, 69988, 3},
                      BlockCase{70000, 3, 65537, 129, 65537, 3}, BlockCase{100, 0, 0, 255, 100, 1},
                      BlockCase{40000, 39999, 0, 1, 1, 1}, BlockCase{1000, 1000, 0, 42, 0, 0}));

// ---- The same-file question ----

enum class Outcome { kDone, kAborted, kBreak };

// The keys are bytes, not text, because a function key arrives as a 0 followed by its scan code.
struct SameFileCase : NamedCase {
  std::vector<uint8_t> keys;
  std::string letters;  // KeyLetter 1 to 5, empty for the built-in ones
  Outcome outcome;
};

class SameFileTest : public RunJobTest, public ::testing::WithParamInterface<SameFileCase> {};

// Source and destination are one name, so the job asks before it replaces the file by its own
// piece. Done, aborted or broken off, no temporary file may remain, and since the source starts as
// read-only its attributes show whether they were put back.
TEST_P(SameFileTest, AsksBeforeReplacingTheSource) {
  const SameFileCase& c = GetParam();
  const FileTime sourceTime = disk.AddFile("a.dat", source, kArchive | kReadOnly).time;
  SetLetters(c.letters);
  // Added one by one because the list may hold a 0, which a plain C string would end at.
  for (uint8_t key : c.keys) console.AddKeys({key});
  SetJob("a.dat", "a.dat", 100, 50);
  Ending end = Run();
  EXPECT_FALSE(disk.Exists(kTemporaryName));
  switch (c.outcome) {
    case Outcome::kDone:
      ExpectCompletion(end, 50);
      EXPECT_EQ(disk.Get("a.dat").data, source.substr(100, 50));
      // The piece takes over the time of the file it replaces, not the time of the copy.
      EXPECT_EQ(disk.Get("a.dat").time, sourceTime);
      // The bytes go through a temporary file, yet the job still has to name the destination the
      // user gave.
      EXPECT_EQ(TheJob.DESTINO, "a.dat");
      break;
    case Outcome::kAborted:
      ExpectAbort(end);
      EXPECT_EQ(disk.Get("a.dat").data, source);
      break;
    case Outcome::kBreak:
      ASSERT_TRUE(end.ended);
      EXPECT_EQ(end.code, 255);
      // Running out of keys at a question counts as a break: the question stays on row 1 with the
      // mark directly behind it.
      EXPECT_EQ(console.Row(1), Catalogue.Text(Interface::kSameFileQuestion) + "^C");
      EXPECT_EQ(disk.Get("a.dat").data, source);
      break;
  }
  // Replaced or untouched, the source keeps its attributes.
  EXPECT_EQ(disk.Get("a.dat").attributes, kArchive | kReadOnly);
}

using K = std::vector<uint8_t>;

// Typed letters are compared in upper case, so a lower-case catalogue letter can never match: with
// "sNSAP" both s and S are passed over. Where yes and no share a letter, as in "SSSAP", no wins.
// Esc is not an answer here. In K{0, 83} the code after the 0 is 83, the same as the letter S, so
// it says yes; 72 is H and is ignored.
INSTANTIATE_TEST_SUITE_P(
    Keys, SameFileTest,
    ::testing::Values(
        SameFileCase{"Yes", K{'S'}, "", Outcome::kDone},
        SameFileCase{"LowerYes", K{'s'}, "", Outcome::kDone},
        SameFileCase{"No", K{'N'}, "", Outcome::kAborted},
        SameFileCase{"LowerNo", K{'n'}, "", Outcome::kAborted},
        SameFileCase{"EscIgnored", K{27, 'S'}, "", Outcome::kDone},
        SameFileCase{"OthersIgnored", K{'x', 'A', 13, '0', 'N'}, "", Outcome::kAborted},
        SameFileCase{"DelIsS", K{0, 83}, "", Outcome::kDone},
        SameFileCase{"ExtendedZeroIgnored", K{0, 72, 'N'}, "", Outcome::kAborted},
        SameFileCase{"NoAnswer", K{}, "", Outcome::kBreak},
        SameFileCase{"OnlyEsc", K{27, 27}, "", Outcome::kBreak},
        SameFileCase{"SameLetterAborts", K{'S'}, "SSSAP", Outcome::kAborted},
        SameFileCase{"LowerLetterNeverGiven", K{'s', 'S'}, "sNSAP", Outcome::kBreak},
        SameFileCase{"LowerLetterThenNo", K{'s', 'S', 'N'}, "sNSAP", Outcome::kAborted},
        SameFileCase{"OtherLetters", K{'S', 'j'}, "JNSAP", Outcome::kDone}),
    CaseName());

// ---- The destination question and the switches A and P ----

enum class Dest { kOverwritten, kAppended, kAborted, kBreak };

// With ask set the keys decide. Without it append decides alone, and the rows for the switches
// therefore need no keys.
struct DestinationCase : NamedCase {
  std::vector<uint8_t> keys;
  std::string letters;
  bool ask, append;
  Dest outcome;
};

class DestinationTest : public RunJobTest, public ::testing::WithParamInterface<DestinationCase> {};

// The old file has 2000 bytes against a piece of 100, so an overwritten file that was not cut to
// length would show its old tail. It starts out read-only and hidden, which lets each outcome show
// what becomes of the attributes.
TEST_P(DestinationTest, OverwritesAppendsOrAborts) {
  const DestinationCase& c = GetParam();
  const std::string old(2000, 'o');
  const uint16_t oldAttributes = kArchive | kReadOnly | kHidden;
  disk.AddFile("a.dat", source, kArchive | kSystem);
  const FileTime oldTime = disk.AddFile("b.dat", old, oldAttributes).time;
  SetLetters(c.letters);
  for (uint8_t key : c.keys) console.AddKeys({key});
  SetJob("a.dat", "b.dat", 10, 100);
  TheJob.askIfDestinationExists = c.ask;
  TheJob.appendToDestination = c.append;
  Ending end = Run();
  const auto& b = disk.Get("b.dat");
  switch (c.outcome) {
    // Overwritten, the file counts as a new one and has kArchive alone; appended to, it is still
    // the user's old file and keeps its attributes and its time stamp.
    case Dest::kOverwritten:
      ExpectCompletion(end, 100);
      EXPECT_EQ(b.data, source.substr(10, 100));
      EXPECT_EQ(b.attributes, kArchive);  // no longer read-only
      EXPECT_EQ(disk.Get("a.dat").attributes, kArchive | kSystem);
      break;
    case Dest::kAppended:
      ExpectCompletion(end, 100);
      EXPECT_EQ(b.data, old + source.substr(10, 100));
      EXPECT_EQ(b.attributes, oldAttributes);
      EXPECT_EQ(b.time, oldTime);
      EXPECT_EQ(disk.Get("a.dat").attributes, kArchive | kSystem);
      break;
    // An abort at the question leaves the old bytes but not the old attributes: read-only and
    // hidden are gone by then and kArchive is what remains.
    case Dest::kAborted:
      ExpectAbort(end);
      EXPECT_EQ(b.data, old);
      EXPECT_EQ(b.attributes, kArchive);
      EXPECT_EQ(disk.Get("a.dat").attributes, kArchive | kSystem);
      break;
    case Dest::kBreak:
      ASSERT_TRUE(end.ended);
      EXPECT_EQ(end.code, 255);
      EXPECT_EQ(console.Row(1), Catalogue.Text(Interface::kDestinationExistsQuestion) + "^C");
      EXPECT_EQ(b.data, old);
      break;
  }
  EXPECT_EQ(disk.Get("a.dat").data, source);
}

// Esc aborts at this question, although the same-file question ignores it, and N is no answer
// here. In "SNAAP" overwrite and append share the letter A, and append wins. The codes 65 and 83
// after a 0 are taken as the letters A and S, as at the other question.
INSTANTIATE_TEST_SUITE_P(
    Answers, DestinationTest,
    ::testing::Values(
        DestinationCase{"Overwrite", K{'S'}, "", true, false, Dest::kOverwritten},
        DestinationCase{"LowerOverwrite", K{'s'}, "", true, false, Dest::kOverwritten},
        DestinationCase{"Append", K{'A'}, "", true, false, Dest::kAppended},
        DestinationCase{"LowerAppend", K{'a'}, "", true, false, Dest::kAppended},
        DestinationCase{"Esc", K{27}, "", true, false, Dest::kAborted},
        DestinationCase{"OthersIgnored", K{'N', 'x', 13, 'S'}, "", true, false, Dest::kOverwritten},
        DestinationCase{"F7IsA", K{0, 65}, "", true, false, Dest::kAppended},
        DestinationCase{"DelIsS", K{0, 83}, "", true, false, Dest::kOverwritten},
        DestinationCase{"NoAnswer", K{'N'}, "", true, false, Dest::kBreak},
        DestinationCase{"SameLetterAppends", K{'A'}, "SNAAP", true, false, Dest::kAppended},
        DestinationCase{"SwitchP", K{}, "", false, false, Dest::kOverwritten},
        DestinationCase{"SwitchA", K{}, "", false, true, Dest::kAppended}),
    CaseName());

// ---- Answers given as lines by a script ----

// A line's first character answers; the rest of the line and its end go with
// it, so none of it waits as a key that would abort the copy.
enum class Scripted { kReplaced, kOverwritten, kAppended, kAborted, kBreak };

// The destination picks the question: a.dat is the source itself, while b.dat is another file that
// already exists.
struct ScriptedCase : NamedCase {
  std::string destination;  // a.dat: the same-file question; b.dat exists
  std::string lines;        // standard input
  Scripted outcome;
};

class LineAnswerTest : public RunJobTest, public ::testing::WithParamInterface<ScriptedCase> {};

// The keys are marked as a script before the run, which makes the job take whole lines. If the
// rest of an answered line stayed behind, the first look at the keyboard during the copy would
// find it and abort; completion therefore proves that the line was used up.
TEST_P(LineAnswerTest, TakesTheLineWithItsAnswer) {
  const ScriptedCase& c = GetParam();
  const std::string old(200, 'o');
  disk.AddFile("a.dat", source);
  disk.AddFile("b.dat", old);
  console.GiveKeysAsScript();
  console.AddKeys(c.lines);
  SetJob("a.dat", c.destination, 100, 50);
  Ending end = Run();
  const std::string piece = source.substr(100, 50);
  switch (c.outcome) {
    case Scripted::kReplaced:
      ExpectCompletion(end, 50);
      EXPECT_EQ(disk.Get("a.dat").data, piece);
      break;
    case Scripted::kOverwritten:
      ExpectCompletion(end, 50);
      EXPECT_EQ(disk.Get("b.dat").data, piece);
      break;
    case Scripted::kAppended:
      ExpectCompletion(end, 50);
      EXPECT_EQ(disk.Get("b.dat").data, old + piece);
      break;
    case Scripted::kAborted:
      ExpectAbort(end);
      EXPECT_EQ(disk.Get("a.dat").data, source);
      EXPECT_EQ(disk.Get("b.dat").data, old);
      break;
    case Scripted::kBreak:
      ASSERT_TRUE(end.ended);
      EXPECT_EQ(end.code, 255);
      // Input that ends at a question has a line of its own, unlike a Ctrl-C there, which is told
      // as an interruption.
      EXPECT_EQ(end.report, "zuplan: standard input ended before the answer to the question");
      EXPECT_EQ(disk.Get("a.dat").data, source);
      EXPECT_EQ(disk.Get("b.dat").data, old);
      break;
  }
  EXPECT_FALSE(disk.Exists(kTemporaryName));
}

// "sure" says yes with its s, and "ure" and the line end go with it. In "x\\n\\n S\\nS\\n" the
// first three lines are refused, for an x, for being empty and for starting with a blank, before
// the S is taken. "xS" begins with x, so the S in it does not count and the input ends without an
// answer.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineAnswerTest,
    ::testing::Values(
        ScriptedCase{"YesLine", "a.dat", "S\n", Scripted::kReplaced},
        ScriptedCase{"YesWithMoreOnItsLine", "a.dat", "sure\n", Scripted::kReplaced},
        ScriptedCase{"YesAsTheLastLineWithoutEnd", "a.dat", "S", Scripted::kReplaced},
        ScriptedCase{"RefusedLinesThenYes", "a.dat", "x\n\n S\nS\n", Scripted::kReplaced},
        // Not answered by a letter inside a line: the line is passed over.
        ScriptedCase{"AnswerInsideALineIsNone", "a.dat", "xS\n", Scripted::kBreak},
        ScriptedCase{"NoLine", "a.dat", "N\n", Scripted::kAborted},
        ScriptedCase{"OverwriteLine", "b.dat", "S\n", Scripted::kOverwritten},
        ScriptedCase{"AppendLine", "b.dat", "A\n", Scripted::kAppended},
        ScriptedCase{"EscLine", "b.dat", "\x1b\n", Scripted::kAborted},
        ScriptedCase{"RefusedLineThenAppend", "b.dat", "N\nA\n", Scripted::kAppended},
        ScriptedCase{"NoAnswerToTheDestinationQuestion", "b.dat", "N\n", Scripted::kBreak}),
    CaseName());

// An open that waited and that a signal cut short (EINTR) is made again;
// where Ctrl-Break was pressed the job ends as Ctrl-Break there.
TEST_F(RunJobTest, AnOpenCutShortIsMadeAgain) {
  const std::string bytes = PatternBytes(1000, 3);
  disk.AddFile("a.dat", bytes, kArchive);
  // A planted failure strikes once, so the second try of the same call succeeds. Without that
  // second try the job would end here with an error for the source or the destination.
  disk.FailOn(DiskOp::kOpen, EINTR);    // the source's
  disk.FailOn(DiskOp::kCreate, EINTR);  // the new destination's
  SetJob("a.dat", "b.dat", 0, 1000);
  ExpectCompletion(Run(), 1000);
  EXPECT_EQ(disk.Get("b.dat").data, bytes);
}

TEST_F(RunJobTest, AnOpenCutShortWhileCtrlBreakWasPressedEndsAsCtrlBreak) {
  disk.AddFile("a.dat", PatternBytes(1000, 3), kArchive);
  // The break is requested in the very call that then fails with EINTR. The job has to look for a
  // break before it tries again; a second try would succeed and leave c.dat behind.
  disk.OnCall(DiskOp::kCreate, [] { RequestBreak(); });
  disk.FailOn(DiskOp::kCreate, EINTR);
  SetJob("a.dat", "c.dat", 0, 1000);
  Ending end = Run();
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.code, 255);
  EXPECT_FALSE(disk.Exists("c.dat"));
}

TEST_F(RunJobTest, ANewDestinationUnderSwitchAEndsWithAttribute0) {
  disk.AddFile("a.dat", source);
  SetJob("a.dat", "b.dat", 0, 0);
  // Switch A with nothing to append to: the file is created and gets the whole piece. Its
  // attributes end as 0, not as the kArchive that an overwritten destination has.
  TheJob.askIfDestinationExists = false;
  TheJob.appendToDestination = true;
  ExpectCompletion(Run(), 1000);
  EXPECT_EQ(disk.Get("b.dat").data, source);
  EXPECT_EQ(disk.Get("b.dat").attributes, 0);
}

// ---- One file in place (switch S) ----

struct InPlaceCase : NamedCase {
  // Either the answer to the destination question or the switches decide between overwriting and
  // appending; the test works out from both which one is expected.
  std::vector<uint8_t> keys;
  bool ask, append;
};

class InPlaceTest : public RunJobTest, public ::testing::WithParamInterface<InPlaceCase> {};

// Under switch S the file is read and written at once. The piece starts 100 bytes in and each
// block is read before it is written, so the writing stays behind the reading: block one reads
// from 100 and writes from 0, block two reads from 32868 and writes from 32768.
TEST_P(InPlaceTest, WorksOnTheOneFileWithoutATemporary) {
  const InPlaceCase& c = GetParam();
  const std::string big = PatternBytes(70000, 3);
  disk.AddFile("a.dat", big, kArchive | kReadOnly);
  // Any attempt to create a file, a temporary one included, would meet this failure and end the
  // job, so completion shows that none was made.
  disk.FailOn(DiskOp::kCreate, EACCES);  // no file is created
  for (uint8_t key : c.keys) console.AddKeys({key});
  SetJob("a.dat", "a.dat", 100, 0);
  TheJob.replaceSourceSilently = true;
  TheJob.askIfDestinationExists = c.ask;
  TheJob.appendToDestination = c.append;
  ExpectCompletion(Run(), 69900);
  // Appending adds the 69900 bytes from 100 to the old end. The count is fixed from the size at
  // the start, so the copy does not run on into the bytes it has just added.
  const bool appended = c.append || (!c.keys.empty() && c.keys[0] == 'A');
  EXPECT_EQ(disk.Get("a.dat").data, appended ? big + big.substr(100) : big.substr(100));
  // Made writable for the job alone: appended to or not, it is read-only again.
  EXPECT_EQ(disk.Get("a.dat").attributes, kArchive | kReadOnly);
  EXPECT_EQ(disk.Names(), std::vector<std::string>{"a.dat"});
}

INSTANTIATE_TEST_SUITE_P(Answers, InPlaceTest,
                         ::testing::Values(InPlaceCase{"AskedOverwrite", K{'S'}, true, false},
                                           InPlaceCase{"AskedAppend", K{'A'}, true, false},
                                           InPlaceCase{"SwitchP", K{}, false, false},
                                           InPlaceCase{"SwitchA", K{}, false, true}),
                         CaseName());

// The file is made writable for the job alone: however the job ends, it
// has its attributes back.
enum class AtPoll { kNothing, kKey, kBreak };

// A case joins three things that can end the job: the keys at the question, an event as the copy
// looks for a key, and a failure planted on the disk.
struct InPlaceRoadCase : NamedCase {
  bool ask;
  std::vector<uint8_t> keys;
  AtPoll atPoll;  // what happens as the copy looks for a key
  std::function<void(MemoryDisk&)> inject;
  int code;
};

class InPlaceRoadTest : public RunJobTest, public ::testing::WithParamInterface<InPlaceRoadCase> {};

// The starting attributes include read-only and hidden, which have to be off while the file is
// written and back again however the run ends.
TEST_P(InPlaceRoadTest, GivesTheFileItsAttributesBack) {
  const InPlaceRoadCase& c = GetParam();
  const uint16_t attributes = kArchive | kReadOnly | kHidden;
  disk.AddFile("a.dat", PatternBytes(70000, 3), attributes);
  for (uint8_t key : c.keys) console.AddKeys({key});
  // Stays 0 when the job ends before the copy starts, which is why the check at the end first asks
  // whether there was any poll at all.
  uint16_t whileCopying = 0;
  // Looks at the attributes in the middle of the copy, the one moment at which they are expected
  // to differ from those the file starts and ends with.
  console.OnKeyPoll([&] {
    whileCopying = disk.Get("a.dat").attributes;
    if (c.atPoll == AtPoll::kKey) console.AddKeys("x");
    if (c.atPoll == AtPoll::kBreak) RequestBreak();
  });
  c.inject(disk);
  SetJob("a.dat", "a.dat", 100, 0);
  TheJob.replaceSourceSilently = true;
  TheJob.askIfDestinationExists = c.ask;
  Ending end = Run();
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.code, c.code) << end.report;
  EXPECT_EQ(disk.Get("a.dat").attributes, attributes);
  if (console.KeyPolls() > 0) {
    EXPECT_EQ(whileCopying, kArchive);  // writable meanwhile
  }
}

// Stands in a case where the disk is to do nothing special; calling an empty std::function would
// throw instead.
void NoFault(MemoryDisk&) {}

// Each way out has its own code: 0 completed, 1 aborted by a key, 255 for a break, 101 for a
// failed write, 5 for closing the source and 6 for the destination. WriteFails lets the first
// write pass and fails the second, so the file is already partly rewritten when its attributes
// have to come back.
INSTANTIATE_TEST_SUITE_P(
    Roads, InPlaceRoadTest,
    ::testing::Values(
        InPlaceRoadCase{"Completed", false, K{}, AtPoll::kNothing, NoFault, 0},
        InPlaceRoadCase{"EscAtTheQuestion", true, K{27}, AtPoll::kNothing, NoFault, 1},
        InPlaceRoadCase{"NoAnswer", true, K{}, AtPoll::kNothing, NoFault, 255},
        InPlaceRoadCase{"KeyDuringTheCopy", false, K{}, AtPoll::kKey, NoFault, 1},
        InPlaceRoadCase{"CtrlCDuringTheCopy", false, K{}, AtPoll::kBreak, NoFault, 255},
        InPlaceRoadCase{"WriteFails", false, K{}, AtPoll::kNothing,
                        [](MemoryDisk& d) { d.FailOn(DiskOp::kWrite, ENOSPC, 1); }, 101},
        InPlaceRoadCase{"CloseSourceFails", false, K{}, AtPoll::kNothing,
                        [](MemoryDisk& d) { d.FailOn(DiskOp::kClose, EIO); }, 5},
        InPlaceRoadCase{"TruncateFails", false, K{}, AtPoll::kNothing,
                        [](MemoryDisk& d) { d.FailOn(DiskOp::kTruncate, EIO); }, 6}),
    CaseName());

// ---- Replacing through the temporary file ----

class LeftoverTest : public RunJobTest {
 protected:
  // A replacing job that finds "ZUPLAN.$$$" left by an earlier one.
  void Replace(uint8_t answer) {
    // Source and leftover get different attributes, and their times are kept apart as well, so the
    // result shows which of the two files it took them from.
    sourceTime = disk.AddFile("a.dat", source, kArchive | kReadOnly).time;
    leftTime = disk.AddFile(kTemporaryName, "LEFT", kArchive | kHidden).time;
    // Two questions come up: the S agrees to replace the source, and the second key says what to
    // do with the leftover, which is the destination that already exists.
    console.AddKeys({'S', answer});
    SetJob("a.dat", "a.dat", 0, 10);
    ExpectCompletion(Run(), 10);
    EXPECT_FALSE(disk.Exists(kTemporaryName));
  }
  FileTime sourceTime, leftTime;
};

// The leftover's bytes must not be in the result, and the piece has the attributes and the time of
// the source it replaces, as if there had been no leftover.
TEST_F(LeftoverTest, OverwrittenItHoldsThePieceAlone) {
  Replace('S');
  const auto& a = disk.Get("a.dat");
  EXPECT_EQ(a.data, source.substr(0, 10));
  EXPECT_EQ(a.attributes, kArchive | kReadOnly);
  EXPECT_EQ(a.time, sourceTime);
}

// With append the first ten bytes of the source come after "LEFT", and the 14 bytes together
// become a.dat.
TEST_F(LeftoverTest, AppendedToItReplacesTheSourceWhole) {
  Replace('A');
  // The appended-to leftover keeps its own attributes and time stamp.
  const auto& a = disk.Get("a.dat");
  EXPECT_EQ(a.data, "LEFT" + source.substr(0, 10));
  EXPECT_EQ(a.attributes, kArchive | kHidden);
  EXPECT_EQ(a.time, leftTime);
}

TEST_F(RunJobTest, SwitchAInAReplacingJobLeavesAttribute0) {
  disk.AddFile("a.dat", source, kArchive | kReadOnly);
  console.AddKeys("S");
  // The ten bytes from 990 go into a temporary file that did not exist. As with a new destination
  // under switch A the result has attribute 0, and the source's read-only bit is not carried over.
  SetJob("a.dat", "a.dat", 990, 0);
  TheJob.askIfDestinationExists = false;
  TheJob.appendToDestination = true;
  ExpectCompletion(Run(), 10);
  EXPECT_EQ(disk.Get("a.dat").data, source.substr(990));
  EXPECT_EQ(disk.Get("a.dat").attributes, 0);
  EXPECT_FALSE(disk.Exists(kTemporaryName));
}

TEST_F(RunJobTest, ALinkPlantedAsTheTemporaryIsNeverFollowed) {
  disk.AddFile("a.dat", source);
  disk.AddFile("victim", "precious", kArchive | kHidden);
  // Following the link would put the piece into victim. The job has to recognise the link itself
  // and stop before it changes the target, the link or the source.
  disk.AddLink(kTemporaryName, "victim");
  console.AddKeys("S");
  SetJob("a.dat", "a.dat", 0, 0);
  Ending end = Run();
  ExpectError(end, 4);
  EXPECT_EQ(end.report,
            "zuplan: 'ZUPLAN.$$$': is a symbolic link owned by ana (1000); only a file of the "
            "user's own that a job left there is taken over: remove it, or replace the source "
            "from another folder");
  EXPECT_EQ(disk.Get("victim").data, "precious");
  EXPECT_EQ(disk.Get("victim").attributes, kArchive | kHidden);
  EXPECT_EQ(disk.Get("a.dat").data, source);
}

// A leftover under the temporary name is used only when it is the user's
// own file; anything else is error 4, and nothing is changed through it.
struct PlantedCase : NamedCase {
  // Puts something under the temporary name before the run. Each plant leaves the text "precious"
  // with kArchive and kSystem there, so that one set of checks fits all of them.
  std::function<void(MemoryDisk&)> plant;
  std::string said;  // what the report says stands there
};

class PlantedTemporaryTest : public RunJobTest,
                             public ::testing::WithParamInterface<PlantedCase> {};

// The three plants differ in one respect each: a foreign owner, a second name, or no regular file
// at all. The line has to say which it was and who owns it, and bytes, attributes and time must be
// those from before the run.
TEST_P(PlantedTemporaryTest, IsError4AndStaysAsItWas) {
  disk.AddFile("a.dat", source, kArchive | kHidden);
  disk.AddFile("victim", "precious", kArchive | kSystem);
  GetParam().plant(disk);
  // Taken after the plant and before the run, because the file under this name exists only from
  // then on.
  const FileTime time = disk.Get(kTemporaryName).time;
  console.AddKeys("SS");
  SetJob("a.dat", "a.dat", 0, 0);
  TheJob.askIfDestinationExists = false;
  Ending end = Run();
  ExpectError(end, 4);
  EXPECT_NE(end.report.find("'ZUPLAN.$$$': is " + GetParam().said + "; only a file of the user's"),
            std::string::npos)
      << end.report;
  EXPECT_EQ(disk.Get(kTemporaryName).data, "precious");
  EXPECT_EQ(disk.Get(kTemporaryName).attributes, kArchive | kSystem);
  EXPECT_EQ(disk.Get(kTemporaryName).time, time);
  EXPECT_EQ(disk.Get("a.dat").data, source);
  EXPECT_EQ(disk.OpenHandles(), 1);  // the source alone, until the system closes it
}

INSTANTIATE_TEST_SUITE_P(
    Leftovers, PlantedTemporaryTest,
    ::testing::Values(
        PlantedCase{"AnotherUsersFile",
                    [](MemoryDisk& d) {
                      // AddFile hands back the stored file by reference, so its owner can be
                      // changed in the same expression.
                      d.AddFile(kTemporaryName, "precious", kArchive | kSystem).othersOwn = true;
                    },
                    "a file owned by nobody (65534)"},
        PlantedCase{"ASecondNameOfAFile", [](MemoryDisk& d) { d.Link("victim", kTemporaryName); },
                    "a file with a second name owned by ana (1000)"},
        PlantedCase{"APipeOrDevice",
                    [](MemoryDisk& d) {
                      d.AddFile(kTemporaryName, "precious", kArchive | kSystem).special = true;
                    },
                    "a FIFO owned by ana (1000)"}),
    CaseName());

// The temporary name must not name the source, by name or by a link.
class SourceIsTemporaryTest : public RunJobTest,
                              public ::testing::WithParamInterface<std::string> {};

// The source is reached once by the temporary name itself and once through the link alias.
// Comparing names would miss the second, so the job has to see that both lead to one file.
// Otherwise it would write the piece over the bytes it is still to read.
TEST_P(SourceIsTemporaryTest, IsError7BeforeAnyFileIsTouched) {
  const FileTime time = disk.AddFile(kTemporaryName, source, kArchive | kReadOnly).time;
  disk.AddLink("alias", kTemporaryName);
  console.AddKeys("S");
  SetJob(GetParam(), GetParam(), 0, 10);
  Ending end = Run();
  ExpectError(end, 7);
  // The temporary name holds characters a shell would take for its own.
  const std::string shown = GetParam() == kTemporaryName ? "'ZUPLAN.$$$'" : GetParam();
  EXPECT_EQ(end.report, "zuplan: " + shown + ": the source is the temporary file itself");
  EXPECT_EQ(disk.Get(kTemporaryName).data, source);
  EXPECT_EQ(disk.Get(kTemporaryName).attributes, kArchive | kReadOnly);
  EXPECT_EQ(disk.Get(kTemporaryName).time, time);
}

INSTANTIATE_TEST_SUITE_P(Names, SourceIsTemporaryTest,
                         ::testing::Values(std::string(kTemporaryName), std::string("alias")));

// With another source, a destination of this name is written directly like any file. The rule
// against the temporary name applies to a source that is to be replaced.
TEST_F(RunJobTest, ADestinationNamedLikeTheTemporaryIsOrdinary) {
  disk.AddFile("a.dat", source);
  SetJob("a.dat", kTemporaryName, 0, 5);
  ExpectCompletion(Run(), 5);
  EXPECT_EQ(disk.Get(kTemporaryName).data, source.substr(0, 5));
  EXPECT_EQ(disk.Get("a.dat").data, source);
}

// ---- A key pressed while copying ----

TEST_F(RunJobTest, AKeyWaitingBeforeTheFirstBlockLeavesTheDestinationUnchanged) {
  disk.AddFile("a.dat", source, kArchive | kHidden);
  disk.AddFile("b.dat", "old bytes");
  // The key waits before the run, and with the destination question off nothing else takes it. The
  // keyboard is looked at ahead of the first write, so b.dat keeps even the bytes that the first
  // block would have covered.
  console.AddKeys("x");
  SetJob("a.dat", "b.dat", 0, 0);
  TheJob.askIfDestinationExists = false;
  ExpectAbort(Run());
  EXPECT_EQ(disk.Get("b.dat").data, "old bytes");
  EXPECT_EQ(disk.Get("a.dat").attributes, kArchive | kHidden);
}

// A start at 1000 in a file of 1000 bytes leaves no block, and the keyboard is looked at once per
// block. The waiting x is therefore never seen and the job completes with an empty b.dat.
TEST_F(RunJobTest, NothingToCopyDoesNotLookAtTheKeyboard) {
  disk.AddFile("a.dat", source);
  console.AddKeys("x");
  SetJob("a.dat", "b.dat", 1000, 0);
  ExpectCompletion(Run(), 0);
  EXPECT_EQ(console.KeyPolls(), 0);
  EXPECT_EQ(disk.Get("b.dat").data, "");
}

// The key comes at the third look, when two blocks, 65536 bytes, are written. An abort does not
// cut the file, so the old bytes from 65536 to 200000 still follow the coded ones.
TEST_F(RunJobTest, AKeyMidCopyKeepsTheBlocksWrittenAndDoesNotCut) {
  const std::string big = PatternBytes(100000, 5);
  const std::string old(200000, 'o');
  disk.AddFile("a.dat", big);
  disk.AddFile("b.dat", old);
  console.OnKeyPoll([this] {
    if (console.KeyPolls() == 3) console.AddKeys("x");
  });
  SetJob("a.dat", "b.dat", 7, 0, 255);
  TheJob.askIfDestinationExists = false;
  ExpectAbort(Run());
  EXPECT_EQ(disk.Get("b.dat").data, Coded(big.substr(7, 65536), 255) + old.substr(65536));
}

// The second look comes after one block, so the temporary file holds 32768 bytes. It is left
// there, and the source is whole because the rename that would replace it was never reached.
TEST_F(RunJobTest, AKeyMidCopyInAReplacingJobLeavesTheSourceAndTheTemporary) {
  const std::string big = PatternBytes(100000, 5);
  disk.AddFile("a.dat", big);
  console.AddKeys("S");
  console.OnKeyPoll([this] {
    if (console.KeyPolls() == 2) console.AddKeys("x");
  });
  SetJob("a.dat", "a.dat", 0, 0);
  ExpectAbort(Run());
  EXPECT_EQ(disk.Get("a.dat").data, big);
  EXPECT_EQ(disk.Get(kTemporaryName).data, big.substr(0, 32768));
}

// ---- What standard error is told at an early end ----

// However the user ends the copy, the line tells what the file written
// holds; the count must be what that file really holds.
enum class Stop { kKey, kCtrlC };

// One way for the piece to reach a file, described by what was there before, how the questions are
// answered, and the words expected for the result.
struct EarlyEndRoad : NamedCase {
  std::string destination;  // "a.dat": replaced, or written in place under switch S
  int oldSize;              // the destination's old bytes, or the leftover's; -1: none there
  std::string answers;      // S overwrites, A appends
  bool inPlace;
  bool append;
  std::string written;  // the file the piece goes into
  std::string holds;    // what the line says it holds
};

class EarlyEndTest : public RunJobTest,
                     public ::testing::WithParamInterface<std::tuple<EarlyEndRoad, Stop>> {};

// Every road is stopped at the same point, once by a key and once by Ctrl-C. The exit code and the
// opening words differ, but what the file holds and how the line describes it must be the same.
TEST_P(EarlyEndTest, TellsWhatTheFileWrittenHolds) {
  const EarlyEndRoad& c = std::get<0>(GetParam());
  const Stop stop = std::get<1>(GetParam());
  const std::string big = PatternBytes(100000, 5);
  const std::string piece = big.substr(7);
  disk.AddFile("a.dat", big);
  // A size of -1 means that no old file is made; the string is then empty and is used only in the
  // comparison at the end.
  const std::string old(c.oldSize < 0 ? 0 : static_cast<size_t>(c.oldSize), 'o');
  if (c.oldSize >= 0) disk.AddFile(c.written, old);
  // In place the old bytes are the source's own 100000, because the file written and the file read
  // are the same.
  const std::string before = c.inPlace ? big : old;
  console.AddKeys(c.answers);
  // Two blocks are written by the third look at the keyboard.
  console.OnKeyPoll([this, stop] {
    if (console.KeyPolls() != 3) return;
    if (stop == Stop::kKey) console.AddKeys("x");
    if (stop == Stop::kCtrlC) RequestBreak();
  });
  SetJob("a.dat", c.destination, 7, 0);
  TheJob.replaceSourceSilently = c.inPlace;
  Ending end = Run();
  // Two blocks of 32768 bytes, finished by the third look at the keyboard.
  const size_t n = 65536;
  if (stop == Stop::kKey) {
    ExpectAbort(end);
    EXPECT_EQ(end.report, "zuplan: aborted by the user: " + c.holds);
  } else {
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.code, 255);
    EXPECT_TRUE(ScreenShows("^C"));
    EXPECT_EQ(end.report, "zuplan: interrupted: " + c.holds);
  }
  // What the line says, byte for byte: the old bytes before an append, the
  // piece's first n, and an overwritten file's old bytes beyond them.
  const std::string after = c.append ? "" : before.substr(std::min(before.size(), n));
  // Compared as a bool so that a failure prints the size and not a hundred thousand bytes.
  EXPECT_TRUE(disk.Get(c.written).data == (c.append ? before : "") + piece.substr(0, n) + after)
      << disk.Get(c.written).data.size() << " bytes";
  if (c.written == kTemporaryName) {
    EXPECT_EQ(disk.Get("a.dat").data, big);
  }
}

// The parameter is a tuple made by Combine, so the name is put together from its two halves:
// NewFile stopped by Ctrl-C becomes NewFileByCtrlC. GoogleTest needs these names to be unique
// within the suite.
std::string EarlyEndName(const ::testing::TestParamInfo<std::tuple<EarlyEndRoad, Stop>>& info) {
  return std::get<0>(info.param).name +
         (std::get<1>(info.param) == Stop::kKey ? "ByAKey" : "ByCtrlC");
}

// The words depend on what lies beyond the piece: "its old bytes after them" appears for the file
// of 200000 bytes and for the source in place, but not for the one of 1000, which the two blocks
// cover. The names with a blank or a dollar sign are quoted. In "SA" the A answers the question
// about the leftover.
INSTANTIATE_TEST_SUITE_P(
    Roads, EarlyEndTest,
    ::testing::Combine(
        ::testing::Values(
            EarlyEndRoad{"NewFile", "new part.dat", -1, "", false, false, "new part.dat",
                         "'new part.dat' holds the first 65536 bytes of the piece"},
            EarlyEndRoad{"OverALongerFile", "b.dat", 200000, "S", false, false, "b.dat",
                         "b.dat holds the first 65536 bytes of the piece over its start, its old "
                         "bytes after them"},
            EarlyEndRoad{"OverAShorterFile", "b.dat", 1000, "S", false, false, "b.dat",
                         "b.dat holds the first 65536 bytes of the piece"},
            EarlyEndRoad{"Appended", "b.dat", 1000, "A", false, true, "b.dat",
                         "the first 65536 bytes of the piece were appended to b.dat"},
            EarlyEndRoad{"InPlace", "a.dat", -1, "S", true, false, "a.dat",
                         "a.dat holds the first 65536 bytes of the piece over its start, its old "
                         "bytes after them"},
            EarlyEndRoad{"ThroughTheTemporary", "a.dat", -1, "S", false, false, kTemporaryName,
                         "'ZUPLAN.$$$' holds the first 65536 bytes of the piece"},
            EarlyEndRoad{"AppendedToALeftover", "a.dat", 1000, "SA", false, true, kTemporaryName,
                         "the first 65536 bytes of the piece were appended to 'ZUPLAN.$$$'"}),
        ::testing::Values(Stop::kKey, Stop::kCtrlC)),
    EarlyEndName);

// Ended before a byte of the piece is in a file: in the dialogue, at a
// question, or before the first block where that leaves the file as it was.
struct NothingWrittenCase : NamedCase {
  // The keys answer what is asked, meanwhile sets up the hook that interrupts, and the code tells
  // whether a key or a break is expected to end the job.
  std::string destination;  // b.dat exists
  std::string keys;
  bool dialogue;  // the parameters asked for first
  std::function<void(MemoryConsole&)> meanwhile;
  int code;
};

class NothingWrittenTest : public RunJobTest,
                           public ::testing::WithParamInterface<NothingWrittenCase> {};

// Wherever the job ends here, both files must be byte for byte as before and no temporary file may
// be there; the line then has to say that nothing was written instead of giving a count of 0.
TEST_P(NothingWrittenTest, SaysSo) {
  const NothingWrittenCase& c = GetParam();
  disk.AddFile("a.dat", source);
  disk.AddFile("b.dat", "old bytes");
  console.AddKeys(c.keys);
  c.meanwhile(console);
  SetJob("a.dat", c.destination, 0, 0);
  // RunToEnd is called directly because the dialogue has to run before RunJob and inside the same
  // trap: Esc there ends the program before RunJob is reached.
  Ending end = RunToEnd([&c] {
    if (c.dialogue) AskParameters();
    RunJob();
  });
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.code, c.code);
  EXPECT_EQ(end.report,
            std::string(c.code == 1 ? "zuplan: aborted by the user: " : "zuplan: interrupted: ") +
                "nothing was written");
  EXPECT_EQ(disk.Get("a.dat").data, source);
  EXPECT_EQ(disk.Get("b.dat").data, "old bytes");
  EXPECT_FALSE(disk.Exists(kTemporaryName));
}

// The key is added as the copy looks for one, not before the run, so it cannot be taken as an
// answer to the question that comes first.
void KeyAtTheFirstBlock(MemoryConsole& console) {
  console.OnKeyPoll([&console] { console.AddKeys("x"); });
}
void CtrlCAtTheFirstBlock(MemoryConsole& console) { console.OnKeyPoll(RequestBreak); }
// Strikes while the question waits, although an S is ready to answer it: the break has to win over
// the key.
void CtrlCAtTheQuestion(MemoryConsole& console) { console.OnKeyWait(RequestBreak); }
void NothingMeanwhile(MemoryConsole&) {}

// The rows follow the job through time: the dialogue, the two questions, then the look at the
// keyboard before the first block, for overwriting and for appending.
INSTANTIATE_TEST_SUITE_P(
    Moments, NothingWrittenTest,
    ::testing::Values(NothingWrittenCase{"EscInTheDialogue", "", "\x1b", true, NothingMeanwhile, 1},
                      NothingWrittenCase{"NoAtTheSameFileQuestion", "a.dat", "N", false,
                                         NothingMeanwhile, 1},
                      NothingWrittenCase{"EscAtTheDestinationQuestion", "b.dat", "\x1b", false,
                                         NothingMeanwhile, 1},
                      NothingWrittenCase{"CtrlCAtTheDestinationQuestion", "b.dat", "S", false,
                                         CtrlCAtTheQuestion, 255},
                      NothingWrittenCase{"KeyBeforeOverwritingAnything", "b.dat", "S", false,
                                         KeyAtTheFirstBlock, 1},
                      NothingWrittenCase{"KeyBeforeAppendingAnything", "b.dat", "A", false,
                                         KeyAtTheFirstBlock, 1},
                      NothingWrittenCase{"CtrlCBeforeAppendingAnything", "b.dat", "A", false,
                                         CtrlCAtTheFirstBlock, 255}),
    CaseName());

// Whichever road the copy takes, a Ctrl-C finds the destination's position
// at the end of what it holds: 32 KiB blocks or large steps (no key can
// come), through the buffer or inside the system, a call cut short by the
// signal, holes passed.
struct CopyRoadCase : NamedCase {
  // Prepares the disk and the console so that the copy takes one particular road, and sets the
  // moment of the Ctrl-C on it.
  std::function<void(MemoryDisk&, MemoryConsole&)> road;
  int64_t held;  // what the destination holds by then
};

class CopyRoadBreakTest : public RunJobTest, public ::testing::WithParamInterface<CopyRoadCase> {};

// The count in the line is compared with the file itself, so a figure that ran ahead of or behind
// the bytes written would fail. The source has 2 MiB, or 64 blocks, enough for each road to be
// broken off before its end.
TEST_P(CopyRoadBreakTest, TellsTheBytesTheDestinationHolds) {
  const std::string big = PatternBytes(size_t{2} << 20, 9);
  disk.AddFile("a.dat", big);
  GetParam().road(disk, console);
  // Read after the road has been set up, because making a hole changes what the source holds.
  const std::string piece = disk.Get("a.dat").data;  // holes read as zeros
  SetJob("a.dat", "b.dat", 0, 0);
  Ending end = Run();
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.code, 255) << end.report;
  const int64_t held = GetParam().held;
  EXPECT_EQ(end.report, "zuplan: interrupted: b.dat holds the first " + std::to_string(held) +
                            " bytes of the piece");
  EXPECT_TRUE(disk.Get("b.dat").data == piece.substr(0, static_cast<size_t>(held)))
      << disk.Get("b.dat").data.size() << " bytes";
}

// The system copies between the files, and the plan takes its copy.
void CopiesInTheSystem(MemoryDisk& disk) {
  disk.CopyInSystem(true);
  disk.ShareBlocks(true);
}
// No key can come: the rest goes in large steps.
void NoKeyCanCome(MemoryConsole& console) {
  // Both calls are needed for this road: the input is a script and it has come to its end, so the
  // copy has no reason to pause after each block.
  console.GiveKeysAsScript();
  console.EndInput();
}
// A large step is 16 blocks, or 524288 bytes. The hole runs from 32768 to 163840, four blocks long
// with one block of data in front of it.
constexpr int64_t kBlock = 32768, kLargeStep = 16 * kBlock;
constexpr int64_t kHoleFrom = kBlock, kHoleTo = 5 * kBlock;

// The number after RequestBreak is how many calls pass first. On the third write, three blocks are
// held; on the third system copy, 1 + 2 + 4 = 7. A second copy cut off at 1000 bytes leaves 32768
// + 1000. On the second large write it is 2 × 524288, and a break during the hole still counts the
// hole up to its end at 163840.
INSTANTIATE_TEST_SUITE_P(
    Roads, CopyRoadBreakTest,
    ::testing::Values(CopyRoadCase{"BlocksThroughTheBuffer",
                                   [](MemoryDisk& d, MemoryConsole&) {
                                     d.OnCall(DiskOp::kWrite, RequestBreak, 2);
                                   },
                                   3 * kBlock},
                      // Runs of 1, 2 and 4 blocks: they double while they take no time.
                      CopyRoadCase{"BlocksInTheSystem",
                                   [](MemoryDisk& d, MemoryConsole&) {
                                     CopiesInTheSystem(d);
                                     d.OnCall(DiskOp::kCopy, RequestBreak, 2);
                                   },
                                   7 * kBlock},
                      CopyRoadCase{"ABlockInTheSystemCutShort",
                                   [](MemoryDisk& d, MemoryConsole&) {
                                     CopiesInTheSystem(d);
                                     d.OnCall(DiskOp::kCopy, RequestBreak, 1);
                                     d.Interrupt(DiskOp::kCopy, 1000, 1);
                                   },
                                   kBlock + 1000},
                      CopyRoadCase{"LargeStepsThroughTheBuffer",
                                   [](MemoryDisk& d, MemoryConsole& c) {
                                     NoKeyCanCome(c);
                                     d.OnCall(DiskOp::kWrite, RequestBreak, 1);
                                   },
                                   2 * kLargeStep},
                      CopyRoadCase{"ALargeStepInTheSystemCutShort",
                                   [](MemoryDisk& d, MemoryConsole& c) {
                                     NoKeyCanCome(c);
                                     CopiesInTheSystem(d);
                                     d.OnCall(DiskOp::kCopy, RequestBreak);
                                     d.Interrupt(DiskOp::kCopy, 100000);
                                   },
                                   100000},
                      // A hole is passed in one step, between two looks at the keyboard.
                      CopyRoadCase{"AHolePassedInBlocks",
                                   [](MemoryDisk& d, MemoryConsole&) {
                                     d.MakeHole("a.dat", kHoleFrom, kHoleTo);
                                     d.OnCall(DiskOp::kExtend, RequestBreak);
                                   },
                                   kHoleTo},
                      CopyRoadCase{"AHolePassedInLargeSteps",
                                   [](MemoryDisk& d, MemoryConsole& c) {
                                     NoKeyCanCome(c);
                                     d.MakeHole("a.dat", kHoleFrom, kHoleTo);
                                     d.OnCall(DiskOp::kExtend, RequestBreak);
                                   },
                                   kHoleTo}),
    CaseName());

// ---- Ctrl-C once the piece is in place ----

struct LateBreakCase : NamedCase {
  // Picks the disk call at which Ctrl-C comes and how many calls of that kind go by before it;
  // completed says whether the job may still finish.
  bool replacing;
  DiskOp op;  // Ctrl-C as this call begins
  int skip;
  bool completed;
};

class LateBreakTest : public RunJobTest, public ::testing::WithParamInterface<LateBreakCase> {};

// There is a point after which a break no longer changes the outcome: the closing of the
// destination, or the rename when the source is replaced. From there the job reports completion,
// since the piece is where it belongs; before it the break is told, with the file that holds the
// piece.
TEST_P(LateBreakTest, EndsAsCompletedOnceThePieceIsInPlace) {
  const LateBreakCase& c = GetParam();
  disk.AddFile("a.dat", source);
  if (c.replacing) console.AddKeys("S");
  SetJob("a.dat", c.replacing ? "a.dat" : "b.dat", 100, 300);
  disk.OnCall(c.op, RequestBreak, c.skip);
  Ending end = Run();
  const std::string piece = source.substr(100, 300);
  if (c.completed) {
    ExpectCompletion(end, 300);
    EXPECT_FALSE(ScreenShows("^C"));
    EXPECT_EQ(disk.Get(c.replacing ? "a.dat" : "b.dat").data, piece);
    EXPECT_FALSE(disk.Exists(kTemporaryName));
    return;
  }
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.code, 255);
  EXPECT_TRUE(ScreenShows("^C"));
  EXPECT_FALSE(ScreenShows("Se han copiado"));
  // The figures of a handle closed by then are those it closed with.
  EXPECT_EQ(end.report,
            "zuplan: interrupted: " + std::string(c.replacing ? "'ZUPLAN.$$$'" : "b.dat") +
                " holds the first 300 bytes of the piece");
  // The rename was not reached, so the source is untouched and the whole piece waits under the
  // temporary name.
  if (c.replacing) {
    EXPECT_EQ(disk.Get("a.dat").data, source);
    EXPECT_EQ(disk.Get(kTemporaryName).data, piece);
  }
}

// The source is closed first and the written file second, so a skip of 0 or 1 tells the two
// closings apart. Closing b.dat is its last step and the job completes, but closing the temporary
// file still has the rename ahead of it, so there the break counts.
INSTANTIATE_TEST_SUITE_P(
    Moments, LateBreakTest,
    ::testing::Values(LateBreakCase{"AsTheDestinationCloses", false, DiskOp::kClose, 1, true},
                      LateBreakCase{"AsTheTemporaryIsRenamed", true, DiskOp::kRename, 0, true},
                      LateBreakCase{"AsTheSourceCloses", false, DiskOp::kClose, 0, false},
                      LateBreakCase{"AsTheTemporaryIsFlushed", true, DiskOp::kSync, 0, false},
                      LateBreakCase{"AsTheTemporaryCloses", true, DiskOp::kClose, 1, false}),
    CaseName());

// A Ctrl-C taken once the destination is cut: nothing of its old bytes is
// left to tell of.
TEST_F(RunJobTest, ACtrlCAfterTheCutTellsOfThePieceAlone) {
  disk.AddFile("a.dat", source);
  disk.AddFile("b.dat", std::string(2000, 'o'));
  TheJob.askIfDestinationExists = false;
  SetJob("a.dat", "b.dat", 100, 300);
  // The break is requested as the source closes and acts after b.dat has been cut to 300 bytes. A
  // failure of that same closing, in the table of failures further down, ends the job before the
  // cut and leaves the old bytes standing.
  disk.OnCall(DiskOp::kClose, RequestBreak);  // the source's
  Ending end = Run();
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.code, 255);
  EXPECT_EQ(end.report, "zuplan: interrupted: b.dat holds the first 300 bytes of the piece");
  EXPECT_EQ(disk.Get("b.dat").data, source.substr(100, 300));
}

// ---- The status line ----

TEST_F(RunJobTest, TheStatusLineBlinksOverTheQuestionRow) {
  disk.AddFile("a.dat", source);
  disk.AddFile("b.dat", "old");
  console.AddKeys("S");
  std::string row1;
  int colorAt16 = 0, colorAt15 = 0, colorNow = 0, rowNow = 0;
  // The line has to be caught during the copy, because the completion report takes its place
  // afterwards. The look at the keyboard is the moment at which it stands on the screen.
  console.OnKeyPoll([&] {
    row1 = console.Row(1);
    colorAt15 = console.ColorAt(15, 1);
    colorAt16 = console.ColorAt(16, 1);
    colorNow = console.Screen().Color();
    rowNow = console.CursorRow();
  });
  SetJob("a.dat", "b.dat", 0, 10);
  ExpectCompletion(Run(), 10);
  const std::string& question = Catalogue.Text(Interface::kDestinationExistsQuestion);
  const std::string& status = Catalogue.Text(Interface::kCopyingStatus);
  // The status covers the question from column 16 on and nothing is cleared around it: the first
  // 15 characters stay, and so does whatever of the question reaches beyond the status.
  EXPECT_EQ(row1, question.substr(0, 15) + status + question.substr(15 + status.size()));
  EXPECT_EQ(colorAt15, 7);
  // 143 is 128 + 15: the blink bit of a text-mode attribute over bright white. Column 15 still has
  // the question's 7, and the drawing colour is back at 7, so later output does not blink.
  EXPECT_EQ(colorAt16, 143);
  EXPECT_EQ(colorNow, 7);
  EXPECT_EQ(rowNow, 2);
}

// ---- Failures ----

struct FailureCase : NamedCase {
  // The expected end of one planted failure. A numbered error and a run-time error leave different
  // screens, so runTime picks the check, while written and cut describe the bytes left in the
  // file.
  bool replacing;  // ORIGEN and DESTINO the same, answered S
  std::function<void(MemoryDisk&)> inject;
  int code;
  bool runTime;      // the run-time error report, not a numbered one
  size_t written;    // bytes of the piece at the front of what was written to
  bool cut;          // whether that file was cut after them
  const char* line;  // on standard error
};

class FailureTest : public RunJobTest, public ::testing::WithParamInterface<FailureCase> {};

// One failure per run, on either of two roads: a.dat into an existing b.dat, or a.dat replaced
// through the temporary file. Whatever fails on the second road, a.dat must still hold its old
// bytes, because nothing touches them before the rename.
TEST_P(FailureTest, EndsAsReportedAndLeavesTheFilesSo) {
  const FailureCase& c = GetParam();
  const std::string old(2000, 'o');
  const std::string piece = source.substr(100, 300);
  disk.AddFile("a.dat", source, kArchive | kHidden);
  if (c.replacing) {
    console.AddKeys("S");
    SetJob("a.dat", "a.dat", 100, 300);
  } else {
    disk.AddFile("b.dat", old);
    SetJob("a.dat", "b.dat", 100, 300);
    TheJob.askIfDestinationExists = false;
  }
  c.inject(disk);
  Ending end = Run();
  // Code 0 is for cases in which the planted event turns out not to be a failure, so they are
  // checked as completed jobs.
  if (c.code == 0) {
    ExpectCompletion(end, 300);
  } else if (c.runTime) {
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.code, c.code);
    EXPECT_TRUE(console.FinishedAfterError());
    EXPECT_FALSE(ScreenShows("Se han copiado"));
  } else {
    ExpectError(end, c.code);
  }
  if (c.replacing && c.code != 0) {
    EXPECT_EQ(disk.Get("a.dat").data, source);
    // The temporary file is new, so nothing old can follow the piece in it; cut is looked at for
    // b.dat alone.
    EXPECT_EQ(disk.Get(kTemporaryName).data, piece.substr(0, c.written));
  } else if (c.replacing) {
    EXPECT_EQ(disk.Get("a.dat").data, piece);
    EXPECT_FALSE(disk.Exists(kTemporaryName));
  } else {
    EXPECT_EQ(disk.Get("a.dat").data, source);
    // With 299 bytes written and no cut, b.dat holds those 299 and then its old bytes from 299 on,
    // so its size stays at 2000.
    EXPECT_EQ(disk.Get("b.dat").data,
              piece.substr(0, c.written) + (c.cut ? "" : old.substr(c.written)));
  }
  // The source is only read: its attributes never change, on any road.
  EXPECT_EQ(disk.Get("a.dat").attributes, kArchive | kHidden);
  EXPECT_EQ(end.report, c.line);
}

// Used by the rows that plant nothing, so that inject can be called without a test for an empty
// function.
void Nothing(MemoryDisk&) {}

// A short read of 299 out of 300 writes nothing, as the block is not passed on, while a short
// write keeps the 299 that arrived. A limit of exactly 300 is no failure. When closing the source
// fails, b.dat is not cut yet; when closing b.dat fails, it is. A skip of 1 on closing passes over
// the source.
INSTANTIATE_TEST_SUITE_P(
    Roads, FailureTest,
    ::testing::Values(
        FailureCase{"CloseSource", false, [](MemoryDisk& d) { d.FailOn(DiskOp::kClose, EIO); }, 5,
                    false, 300, false, "zuplan: a.dat: Input/output error"},
        FailureCase{"Truncate", false, [](MemoryDisk& d) { d.FailOn(DiskOp::kTruncate, EIO); }, 6,
                    false, 300, false, "zuplan: b.dat: Input/output error"},
        FailureCase{"CloseDestination", false,
                    [](MemoryDisk& d) { d.FailOn(DiskOp::kClose, EIO, 1); }, 6, false, 300, true,
                    "zuplan: b.dat: Input/output error"},
        FailureCase{"ReplacingTruncate", true,
                    [](MemoryDisk& d) { d.FailOn(DiskOp::kTruncate, EIO); }, 6, false, 300, true,
                    "zuplan: 'ZUPLAN.$$$': Input/output error"},
        FailureCase{"ReplacingSync", true, [](MemoryDisk& d) { d.FailOn(DiskOp::kSync, EIO); }, 6,
                    false, 300, true, "zuplan: 'ZUPLAN.$$$': Input/output error"},
        FailureCase{"ReplacingCloseDestination", true,
                    [](MemoryDisk& d) { d.FailOn(DiskOp::kClose, EIO, 1); }, 6, false, 300, true,
                    "zuplan: 'ZUPLAN.$$$': Input/output error"},
        FailureCase{"Rename", true, [](MemoryDisk& d) { d.FailOn(DiskOp::kRename, EXDEV); }, 7,
                    false, 300, true,
                    "zuplan: 'ZUPLAN.$$$': cannot be renamed to a.dat: Invalid cross-device link"},
        FailureCase{"ShortRead", false, [](MemoryDisk& d) { d.CutShort(DiskOp::kRead, 299); }, 100,
                    true, 0, false,
                    "zuplan: a.dat: fewer bytes read than the piece needs (run-time error 100)"},
        FailureCase{"ReadFails", false, [](MemoryDisk& d) { d.FailOn(DiskOp::kRead, EIO); }, 100,
                    true, 0, false, "zuplan: a.dat: Input/output error (run-time error 100)"},
        FailureCase{"ShortWrite", false, [](MemoryDisk& d) { d.CutShort(DiskOp::kWrite, 299); },
                    101, true, 299, false,
                    "zuplan: b.dat: fewer bytes written than asked (run-time error 101)"},
        FailureCase{"DiskFull", false, [](MemoryDisk& d) { d.FailOn(DiskOp::kWrite, ENOSPC); }, 101,
                    true, 0, false, "zuplan: b.dat: No space left on device (run-time error 101)"},
        FailureCase{"ReplacingShortWrite", true,
                    [](MemoryDisk& d) { d.CutShort(DiskOp::kWrite, 10); }, 101, true, 10, false,
                    "zuplan: 'ZUPLAN.$$$': fewer bytes written than asked (run-time error 101)"},
        FailureCase{"ReadOfExactlyThePiece", false,
                    [](MemoryDisk& d) { d.CutShort(DiskOp::kRead, 300); }, 0, false, 300, true, ""},
        FailureCase{"NoFailure", false, Nothing, 0, false, 300, true, ""},
        FailureCase{"ReplacingNoFailure", true, Nothing, 0, false, 300, true, ""}),
    CaseName());

// The source's name in the refused rename's line is quoted as every name
// in a diagnostic line is (a plain one is bare, as in the row above); the
// source stays as it was.
struct RenameTargetCase : NamedCase {
  // The name is used for both source and destination, so the refused rename has to name it in its
  // line.
  const char* sourceName;
  const char* line;
};

class RenameTargetTest : public RunJobTest,
                         public ::testing::WithParamInterface<RenameTargetCase> {};

// The rename is refused after the piece has been written, which brings the source's name into the
// middle of the line as the target. It has to be quoted there by the same rules as a name at the
// beginning.
TEST_P(RenameTargetTest, IsQuotedAsEveryNameIs) {
  const RenameTargetCase& c = GetParam();
  disk.AddFile(c.sourceName, source);
  console.AddKeys("S");
  SetJob(c.sourceName, c.sourceName, 100, 300);
  disk.FailOn(DiskOp::kRename, EACCES);
  Ending end = Run();
  ExpectError(end, 7);
  EXPECT_EQ(end.report, c.line);
  EXPECT_EQ(disk.Get(c.sourceName).data, source);
}

// A blank or a dollar sign puts the name in quotes; an accented letter does not. The line end
// inside a name is written as an escape, which keeps the report on one line, as ExpectError
// demands.
INSTANTIATE_TEST_SUITE_P(
    Roads, RenameTargetTest,
    ::testing::Values(
        RenameTargetCase{
            "BlankAndDollar", "a b$.dat",
            "zuplan: 'ZUPLAN.$$$': cannot be renamed to 'a b$.dat': Permission denied"},
        RenameTargetCase{"Accented", "año.dat",
                         "zuplan: 'ZUPLAN.$$$': cannot be renamed to año.dat: Permission "
                         "denied"},
        RenameTargetCase{
            "LineEnd", "a\nb.dat",
            "zuplan: 'ZUPLAN.$$$': cannot be renamed to 'a'$'\\n''b.dat': Permission denied"}),
    CaseName());

TEST_F(RunJobTest, AShortReadInALaterBlockKeepsTheBlocksBefore) {
  const std::string big = PatternBytes(70000, 9);
  disk.AddFile("a.dat", big);
  // The first read passes and the second gives 100 bytes where a full block was asked for. Those
  // 100 are not written, so b.dat ends after the first 32768.
  disk.CutShort(DiskOp::kRead, 100, 1);
  SetJob("a.dat", "b.dat", 0, 0);
  Ending end = Run();
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.code, 100);
  EXPECT_EQ(disk.Get("b.dat").data, big.substr(0, 32768));
}

struct OpenFailureCase : NamedCase {
  // Makes the files as well as the failure, because in one case the source must not exist at all.
  std::function<void(MemoryDisk&)> setup;  // a.dat and b.dat to be opened
  int code;
  const char* line;  // on standard error
};

class OpenFailureTest : public RunJobTest, public ::testing::WithParamInterface<OpenFailureCase> {};

// ExpectError takes the code, and the line is compared in full, so the file named in it has to be
// the one that could not be opened and not the other.
TEST_P(OpenFailureTest, EndsWithTheNumberedError) {
  GetParam().setup(disk);
  // Read before the run, with 0 standing in where there is no source; the comparison at the end is
  // skipped in that case.
  const uint16_t before = disk.Exists("a.dat") ? disk.Get("a.dat").attributes : 0;
  SetJob("a.dat", "b.dat", 0, 0);
  Ending end = Run();
  ExpectError(end, GetParam().code);
  EXPECT_EQ(end.report, GetParam().line);
  // A source that exists keeps its attributes.
  if (disk.Exists("a.dat")) {
    EXPECT_EQ(disk.Get("a.dat").attributes, before);
  }
}

// Trouble with the source is error 2 and trouble with the destination is error 4. In the rows for
// b.dat the source has already been opened, so it is there that its attributes could have been
// disturbed.
INSTANTIATE_TEST_SUITE_P(
    Opens, OpenFailureTest,
    ::testing::Values(OpenFailureCase{"SourceMissing", [](MemoryDisk&) {}, 2,
                                      "zuplan: a.dat: No such file or directory"},
                      OpenFailureCase{"SourceIsADirectory",
                                      [](MemoryDisk& d) { d.AddDirectory("a.dat"); }, 2,
                                      "zuplan: a.dat: Is a directory"},
                      OpenFailureCase{"SourceRefused",
                                      [](MemoryDisk& d) {
                                        d.AddFile("a.dat", "x", kArchive | kReadOnly);
                                        d.FailOn(DiskOp::kOpen, EACCES);
                                      },
                                      2, "zuplan: a.dat: Permission denied"},
                      OpenFailureCase{"DestinationIsADirectory",
                                      [](MemoryDisk& d) {
                                        d.AddFile("a.dat", "x", kArchive | kReadOnly);
                                        d.AddDirectory("b.dat");
                                      },
                                      4, "zuplan: b.dat: Is a directory"},
                      OpenFailureCase{"DestinationNotCreated",
                                      [](MemoryDisk& d) {
                                        d.AddFile("a.dat", "x", kArchive | kHidden);
                                        d.FailOn(DiskOp::kCreate, EROFS);
                                      },
                                      4, "zuplan: b.dat: Read-only file system"}),
    CaseName());

// ---- Files another user cannot turn against the job ----

// The temporary file is made only in a folder where nobody else may put a
// file in its place; the folder's group may, and is checked on.
struct FolderCase : NamedCase {
  // Who besides the user may write the folder, and whether that alone is reason enough to refuse;
  // two suites use the same pairs for two different folders.
  FolderWriters writers;
  bool refused;
};

class FolderTest : public RunJobTest, public ::testing::WithParamInterface<FolderCase> {};

// A leftover is already in the folder, so a refusal that came too late would show in it. When the
// folder is refused, the source keeps its bytes, attributes and time, and the leftover still says
// "LEFT".
TEST_P(FolderTest, OthersWhoMayWriteTheFolderRefuseTheReplacingJob) {
  const FolderCase& c = GetParam();
  const FileTime time = disk.AddFile("a.dat", source, kArchive | kHidden).time;
  disk.AddFile(kTemporaryName, "LEFT");
  disk.SetFolderWriters(c.writers);
  console.AddKeys("SS");
  SetJob("a.dat", "a.dat", 0, 10);
  Ending end = Run();
  if (!c.refused) {
    ExpectCompletion(end, 10);
    EXPECT_EQ(disk.Get("a.dat").data, source.substr(0, 10));
    return;
  }
  ExpectError(end, 4);
  EXPECT_EQ(
      end.report,
      "zuplan: .: the current folder, where ZUPLAN.$$$ is made: other users may write it, and "
      "it is not sticky; replace the source from a folder of your own, with the source in a "
      "folder of your own");
  EXPECT_EQ(disk.Get("a.dat").data, source);
  EXPECT_EQ(disk.Get("a.dat").attributes, kArchive | kHidden);
  EXPECT_EQ(disk.Get("a.dat").time, time);
  EXPECT_EQ(disk.Get(kTemporaryName).data, "LEFT");
  EXPECT_EQ(disk.Get(kTemporaryName).attributes, kArchive);
}

// The source's folder, where the piece takes the source's name, is judged
// as the current one is: one others may write refuses the job before the
// temporary file is made; one its group may write is used.
class SourceFolderTest : public RunJobTest, public ::testing::WithParamInterface<FolderCase> {};

// The source lies in another folder than the one the job runs in, and that folder alone is given
// the writers under test. No leftover is made here, so the missing temporary file shows that the
// refusal came before it was created.
TEST_P(SourceFolderTest, IsJudgedAsTheCurrentOneIs) {
  const FolderCase& c = GetParam();
  disk.AddFile("shared/a.dat", source);
  // Given a name, the call sets the writers of that folder; without one, as in the test before, it
  // sets those of the current folder.
  disk.SetFolderWriters("shared", c.writers);
  console.AddKeys("S");
  SetJob("shared/a.dat", "shared/a.dat", 0, 10);
  Ending end = Run();
  if (!c.refused) {
    ExpectCompletion(end, 10);
    EXPECT_EQ(disk.Get("shared/a.dat").data, source.substr(0, 10));
    return;
  }
  ExpectError(end, 4);
  EXPECT_EQ(end.report,
            "zuplan: shared: the source's folder, where the piece takes the source's name: other "
            "users may write it, and it is not sticky; replace the source from a folder of your "
            "own, with the source in a folder of your own");
  EXPECT_FALSE(disk.Exists(kTemporaryName));
  EXPECT_EQ(disk.Get("shared/a.dat").data, source);
}

INSTANTIATE_TEST_SUITE_P(Writers, SourceFolderTest,
                         ::testing::Values(FolderCase{"Group", FolderWriters::kGroup, false},
                                           FolderCase{"Others", FolderWriters::kOthers, true}),
                         CaseName());

INSTANTIATE_TEST_SUITE_P(Writers, FolderTest,
                         ::testing::Values(FolderCase{"UserAlone", FolderWriters::kUserAlone,
                                                      false},
                                           FolderCase{"Group", FolderWriters::kGroup, false},
                                           FolderCase{"Others", FolderWriters::kOthers, true}),
                         CaseName());

// Someone of the group moves the temporary file away while the piece is
// written and puts his own under its name: the source stays, and neither
// file is given the source's permissions.
TEST_F(RunJobTest, ATemporaryFileSwappedBeforeTheRenameIsError7) {
  disk.AddFile("a.dat", source, kArchive | kReadOnly);
  disk.SetFolderWriters(FolderWriters::kGroup);
  // The flush comes after the piece has been written and before the rename, so the swap hits a
  // complete temporary file. The job still holds its own file open and can tell that the name now
  // leads elsewhere.
  disk.OnCall(DiskOp::kSync, [this] {
    disk.Rename(kTemporaryName, "moved");
    disk.AddFile(kTemporaryName, "theirs").othersOwn = true;
  });
  console.AddKeys("S");
  SetJob("a.dat", "a.dat", 100, 300);
  Ending end = Run();
  ExpectError(end, 7);
  EXPECT_EQ(end.report,
            "zuplan: 'ZUPLAN.$$$': is no longer the file this job wrote; the source is as it was");
  EXPECT_FALSE(ScreenShows("Se han copiado"));
  EXPECT_EQ(disk.Get("a.dat").data, source);
  EXPECT_EQ(disk.Get("a.dat").attributes, kArchive | kReadOnly);
  // The stranger's file must be neither removed nor given permissions, and the job's own bytes are
  // still to be found whole under the name they were moved to.
  EXPECT_EQ(disk.Get(kTemporaryName).data, "theirs");
  EXPECT_FALSE(disk.Get(kTemporaryName).othersPermissions);
  EXPECT_EQ(disk.Get("moved").data, source.substr(100, 300));
  EXPECT_FALSE(disk.Get("moved").othersPermissions);
}

// Between the check and the rename a swap can still slip in where the
// system moves names only; the source's name then leads to another file,
// which the job tells and gives nothing.
TEST_F(RunJobTest, AFileSwappedInAsTheRenameBeginsIsError7) {
  disk.AddFile("a.dat", source);
  disk.SetFolderWriters(FolderWriters::kGroup);
  // The swap happens as the rename itself begins, later than any check of the temporary name, so
  // the stranger's file is the one that moves onto a.dat. The job can find this out only by
  // looking at a.dat after the rename.
  disk.OnCall(DiskOp::kRename, [this] {
    disk.Rename(kTemporaryName, "moved");
    disk.AddFile(kTemporaryName, "theirs", kArchive | kHidden).othersOwn = true;
  });
  console.AddKeys("S");
  SetJob("a.dat", "a.dat", 0, 10);
  Ending end = Run();
  ExpectError(end, 7);
  EXPECT_EQ(end.report, "zuplan: a.dat: is not the file this job wrote: another took its place");
  EXPECT_FALSE(ScreenShows("Se han copiado"));
  // The rename did take place, so a.dat holds the other file. The test demands that it is reported
  // and that the file keeps its own attributes and is not given the source's permissions.
  EXPECT_EQ(disk.Get("a.dat").data, "theirs");
  EXPECT_EQ(disk.Get("a.dat").attributes, kArchive | kHidden);
  EXPECT_FALSE(disk.Get("a.dat").othersPermissions);
  // The job's own bytes, wherever they went, are the user's alone again.
  EXPECT_EQ(disk.Get("moved").data, source.substr(0, 10));
  EXPECT_FALSE(disk.Get("moved").othersPermissions);
}

// A rename that fails leaves the temporary file its owner's alone again.
TEST_F(RunJobTest, AFailedRenameLeavesTheTemporaryFilePrivate) {
  disk.AddFile("a.dat", source);
  // The source's permissions go to the temporary file before the rename is tried, so a rename that
  // fails has to take them back; otherwise the piece would stay readable by those who could read
  // the source.
  disk.FailOn(DiskOp::kRename, EXDEV);
  console.AddKeys("S");
  SetJob("a.dat", "a.dat", 0, 10);
  ExpectError(Run(), 7);
  EXPECT_EQ(disk.Get(kTemporaryName).data, source.substr(0, 10));
  EXPECT_FALSE(disk.Get(kTemporaryName).othersPermissions);
  // The temporary file, and the source whose permissions it would have
  // had, until the system closes them.
  EXPECT_EQ(disk.OpenHandles(), 2);
}

// The leftover's name is looked at again just before it goes: a file put
// under it while the user answered is neither removed nor used.
TEST_F(RunJobTest, ALeftoverSwappedDuringTheQuestionIsNotRemoved) {
  disk.AddFile("a.dat", source);
  disk.AddFile(kTemporaryName, "LEFT");
  int waits = 0;
  // The first wait is at the same-file question and passes. At the second, the job has already
  // looked at the leftover and is asking what to do with it, which is when the swap is made.
  console.OnKeyWait([&] {
    // The second answer is the destination question's.
    if (++waits != 2) return;
    ASSERT_EQ(disk.Rename(kTemporaryName, "moved"), 0);
    disk.AddFile(kTemporaryName, "THEIRS").othersOwn = true;
  });
  console.AddKeys("SS");
  SetJob("a.dat", "a.dat", 0, 10);
  Ending end = Run();
  ExpectError(end, 4);
  // The name is taken and the job does not remove what it did not see before, so creating its own
  // file under that name fails with EEXIST.
  EXPECT_EQ(end.report, "zuplan: 'ZUPLAN.$$$': " + SystemErrorText(EEXIST));
  EXPECT_EQ(disk.Get(kTemporaryName).data, "THEIRS");
  EXPECT_EQ(disk.Get("moved").data, "LEFT");
  EXPECT_EQ(disk.Get("a.dat").data, source);
}

// A leftover that cannot be removed says why.
TEST_F(RunJobTest, ALeftoverThatCannotGoSaysWhy) {
  disk.AddFile("a.dat", source);
  disk.AddFile(kTemporaryName, "LEFT");
  // The leftover has to go before a new file can be made in its place. When that fails the job
  // stops with the system's reason and does not fall back on writing into the old file.
  disk.FailOn(DiskOp::kRemove, EACCES);
  console.AddKeys("SS");
  SetJob("a.dat", "a.dat", 0, 10);
  Ending end = Run();
  ExpectError(end, 4);
  EXPECT_EQ(end.report, "zuplan: 'ZUPLAN.$$$': " + SystemErrorText(EACCES));
  EXPECT_EQ(disk.Get(kTemporaryName).data, "LEFT");
  EXPECT_EQ(disk.Get("a.dat").data, source);
}

// Someone who opened a leftover before the job reads none of the piece
// through it: the piece goes into a new file, the leftover's bytes first
// when it is appended to.
class LeftoverReaderTest : public RunJobTest, public ::testing::WithParamInterface<char> {};

// Reusing the leftover would let a handle opened earlier read the piece. The test opens such a
// handle before the job, runs the job to completion and then reads through it: the old file must
// still hold its four bytes and no more.
TEST_P(LeftoverReaderTest, SeesOnlyWhatTheLeftoverHeld) {
  const char answer = GetParam();
  disk.AddFile("a.dat", source);
  disk.AddFile(kTemporaryName, "LEFT");
  FileHandle reader;
  ASSERT_EQ(disk.Open(kTemporaryName, OpenMode::kReadOnly, Links::kFollow, &reader), 0);
  console.AddKeys({'S', static_cast<uint8_t>(answer)});
  SetJob("a.dat", "a.dat", 0, 10);
  ExpectCompletion(Run(), 10);
  EXPECT_EQ(disk.Get("a.dat").data, (answer == 'A' ? "LEFT" : "") + source.substr(0, 10));
  // A hundred bytes leave room for far more than the 14 that the result can have, so any byte of
  // the piece in the old file would be read and seen.
  std::string seen(100, '\0');
  size_t done;
  ASSERT_EQ(disk.Read(reader, seen.data(), seen.size(), &done), 0);
  EXPECT_EQ(seen.substr(0, done), "LEFT");
  disk.Close(reader);
}

INSTANTIATE_TEST_SUITE_P(Answers, LeftoverReaderTest, ::testing::Values('S', 'A'));

// The name is taken between the leftover's removal and the new file.
TEST_F(RunJobTest, ATemporaryNameTakenAfterTheLeftoverGoesIsError4) {
  disk.AddFile("a.dat", source);
  disk.AddFile(kTemporaryName, "LEFT");
  // The hook runs as the new file is about to be created, when the old one has already gone. The
  // name has to be claimed as a new one; opening whatever stands there would put the piece into
  // the stranger's file.
  disk.OnCall(DiskOp::kCreate, [this] {
    disk.AddFile(kTemporaryName, "theirs", kArchive | kSystem).othersOwn = true;
  });
  console.AddKeys("SA");
  SetJob("a.dat", "a.dat", 0, 10);
  Ending end = Run();
  ExpectError(end, 4);
  EXPECT_EQ(end.report, "zuplan: 'ZUPLAN.$$$': " + SystemErrorText(EEXIST));
  EXPECT_EQ(disk.Get(kTemporaryName).data, "theirs");
  EXPECT_EQ(disk.Get(kTemporaryName).attributes, kArchive | kSystem);
  EXPECT_EQ(disk.Get("a.dat").data, source);
}

// A key, or Ctrl-C, leaves the new temporary file holding what the
// leftover would: its bytes, then whole blocks.
struct LeftoverStopCase : NamedCase {
  // Plants the key or the break before the run; blocks is how many blocks of the piece are
  // expected behind the leftover's bytes.
  std::function<void(RunJobTest&, MemoryDisk&, MemoryConsole&)> stop;
  int code;
  size_t blocks;
};

class LeftoverStopTest : public RunJobTest,
                         public ::testing::WithParamInterface<LeftoverStopCase> {};

// On this road the job first copies the four bytes of the leftover into the new file and then
// appends the piece. Wherever it is stopped, those four bytes have to be there, since the file
// that held them is gone.
TEST_P(LeftoverStopTest, LeavesTheLeftoverBytesThenWholeBlocks) {
  const std::string big = PatternBytes(100000, 3);
  disk.AddFile("a.dat", big);
  disk.AddFile(kTemporaryName, "LEFT");
  GetParam().stop(*this, disk, console);
  console.AddKeys("SA");
  SetJob("a.dat", "a.dat", 0, 0);
  Ending end = Run();
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.code, GetParam().code) << end.report;
  EXPECT_EQ(disk.Get("a.dat").data, big);
  EXPECT_EQ(disk.Get(kTemporaryName).data, "LEFT" + big.substr(0, GetParam().blocks * 32768));
}

// A key at the second look leaves one block, "LEFT" and 32768 bytes. A break during the first read
// or write falls in the taking over of the leftover, so no block follows. In the last row the
// write stops after "LE", and "FT" has to follow before the job ends.
INSTANTIATE_TEST_SUITE_P(
    Stops, LeftoverStopTest,
    ::testing::Values(LeftoverStopCase{"KeyBeforeTheSecondBlock",
                                       [](RunJobTest&, MemoryDisk&, MemoryConsole& c) {
                                         c.OnKeyPoll([&c] {
                                           if (c.KeyPolls() == 2) c.AddKeys("x");
                                         });
                                       },
                                       1, 1},
                      // The first read is the leftover's.
                      LeftoverStopCase{"CtrlCWhileTheLeftoverIsTakenOver",
                                       [](RunJobTest&, MemoryDisk& d, MemoryConsole&) {
                                         d.OnCall(DiskOp::kRead, RequestBreak);
                                       },
                                       255, 0},
                      // Its name is gone by then: a write cut short is made
                      // again for the rest before the break acts.
                      LeftoverStopCase{"CtrlCCuttingTheLeftoversWriteShort",
                                       [](RunJobTest&, MemoryDisk& d, MemoryConsole&) {
                                         d.OnCall(DiskOp::kWrite, RequestBreak);
                                         d.Interrupt(DiskOp::kWrite, 2);
                                       },
                                       255, 0}),
    CaseName());

// Appended to, a destination that someone replaces by a link meanwhile
// keeps its own time and attributes; the file the link names is not touched.
TEST_F(RunJobTest, AttributesAndTimeGoToTheOpenFileNotToItsName) {
  disk.AddFile("a.dat", source);
  disk.AddFile("b.dat", "old", kArchive | kHidden);
  const FileTime victimTime = disk.AddFile("victim", "precious", kArchive | kReadOnly).time;
  // By the first write b.dat is open. From then on the name leads to victim, so setting attributes
  // or the time by name would change the wrong file.
  disk.OnCall(DiskOp::kWrite, [this] {
    disk.Rename("b.dat", "b.old");
    disk.AddLink("b.dat", "victim");
  });
  SetJob("a.dat", "b.dat", 0, 10);
  TheJob.askIfDestinationExists = false;
  TheJob.appendToDestination = true;
  ExpectCompletion(Run(), 10);
  EXPECT_EQ(disk.Get("victim").data, "precious");
  EXPECT_EQ(disk.Get("victim").attributes, kArchive | kReadOnly);
  EXPECT_EQ(disk.Get("victim").time, victimTime);
  // The file that was opened is now called b.old, and it is there that the appended bytes and the
  // old attributes have to be.
  EXPECT_EQ(disk.Get("b.old").data, "old" + source.substr(0, 10));
  EXPECT_EQ(disk.Get("b.old").attributes, kArchive | kHidden);
}

// A link that was there from the start is the user's choice: the file it
// names is appended to and keeps its time.
TEST_F(RunJobTest, AppendingThroughALinkKeepsTheTargetsTime) {
  disk.AddFile("a.dat", source);
  const FileTime time = disk.AddFile("target", "old", kArchive | kHidden).time;
  disk.AddLink("b.dat", "target");
  SetJob("a.dat", "b.dat", 0, 10);
  TheJob.askIfDestinationExists = false;
  // Unlike a link under the temporary name, which is refused, a link given as the destination is
  // followed, and time and attributes are kept for the file at its end.
  TheJob.appendToDestination = true;
  ExpectCompletion(Run(), 10);
  EXPECT_EQ(disk.Get("target").data, "old" + source.substr(0, 10));
  EXPECT_EQ(disk.Get("target").time, time);
  EXPECT_EQ(disk.Get("target").attributes, kArchive | kHidden);
}

// An append-only destination is appended to; what the system refuses it
// afterwards is told in one line, and the job completes. Overwriting it is
// error 4 and leaves it as it was.
struct AppendOnlyCase : NamedCase {
  // The answer or the switch decides whether the file is appended to or overwritten, and with it
  // whether the job can succeed.
  const char* keys;
  bool switchA;
  bool ask;
  int code;
};

class AppendOnlyTest : public RunJobTest, public ::testing::WithParamInterface<AppendOnlyCase> {};

// Both ways end with a line on standard error, but they are not alike: after an append the job
// completes with code 0 and merely tells that the time could not be set back; an overwrite is
// refused with error 4 before a byte is changed.
TEST_P(AppendOnlyTest, IsAppendedToOrLeftAsItWas) {
  const AppendOnlyCase& c = GetParam();
  disk.AddFile("a.dat", source);
  MemoryDisk::File& ao = disk.AddFile("ao", "old");
  ao.appendOnly = true;
  // Copied before the run, since ao is a reference to the file on the disk and would show a
  // changed time as well.
  const FileTime time = ao.time;
  console.AddKeys(c.keys);
  SetJob("a.dat", "ao", 0, 10);
  TheJob.askIfDestinationExists = c.ask;
  TheJob.appendToDestination = c.switchA;
  Ending end = Run();
  if (c.code == 0) {
    ExpectCompletion(end, 10);
    EXPECT_EQ(disk.Get("ao").data, "old" + source.substr(0, 10));
    EXPECT_EQ(end.report, "zuplan: ao: appended, but its time stamp could not be set back: " +
                              SystemErrorText(EPERM));
  } else {
    ExpectError(end, 4);
    EXPECT_EQ(end.report, "zuplan: ao: " + SystemErrorText(EPERM));
    EXPECT_EQ(disk.Get("ao").data, "old");
    EXPECT_EQ(disk.Get("ao").time, time);
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, AppendOnlyTest,
                         ::testing::Values(AppendOnlyCase{"SwitchA", "", true, false, 0},
                                           AppendOnlyCase{"AnsweredA", "A", false, true, 0},
                                           AppendOnlyCase{"AnsweredS", "S", false, true, 4},
                                           AppendOnlyCase{"SwitchP", "", false, false, 4}),
                         CaseName());

// The source is opened for reading alone on every road: a job that writes
// into it does so through a second open file of its own.
struct SourceOpenCase : NamedCase {
  // The destination is another file, the source itself, or a link to it; silently chooses between
  // the temporary file and writing in place.
  const char* destino;
  bool silently;
  const char* keys;
  OpenMode mode;
};

class SourceOpenTest : public RunJobTest, public ::testing::WithParamInterface<SourceOpenCase> {};

// The first opening of the run is the source's. Its mode is compared on its own, so that even the
// job that writes in place has to begin with a handle for reading.
TEST_P(SourceOpenTest, OpensTheSourceForWritingOnlyToWriteIntoIt) {
  const SourceOpenCase& c = GetParam();
  disk.AddFile("a.dat", source);
  disk.AddLink("alias", "a.dat");
  console.AddKeys(c.keys);
  SetJob("a.dat", c.destino, 0, 10);
  TheJob.replaceSourceSilently = c.silently;
  ExpectCompletion(Run(), 10);
  ASSERT_FALSE(disk.Openings().empty());
  EXPECT_EQ(disk.Openings().front().first, "a.dat");
  EXPECT_EQ(disk.Openings().front().second, c.mode);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, SourceOpenTest,
    ::testing::Values(SourceOpenCase{"AnotherFile", "b.dat", false, "", OpenMode::kReadOnly},
                      SourceOpenCase{"Replacing", "a.dat", false, "S", OpenMode::kReadOnly},
                      SourceOpenCase{"InPlace", "a.dat", true, "S", OpenMode::kReadOnly},
                      SourceOpenCase{"SecondName", "alias", false, "S", OpenMode::kReadOnly}),
    CaseName());

}  // namespace

namespace {

// ---- Names looked up once ----

// Each of the job's files is looked up by its name once, through its
// folder; all after goes through handles, but for the temporary file's
// checks and the rename, which name a file again by nature.
struct LookupCase : NamedCase {
  // The files besides the source, the answers, and the exact list of lookups that the disk is
  // expected to have recorded.
  std::function<void(MemoryDisk&)> files;
  const char* destino;
  const char* keys;
  bool silently;
  std::vector<std::string> lookups;
};

class NameLookupTest : public RunJobTest, public ::testing::WithParamInterface<LookupCase> {};

// The whole list is compared in order, so one more lookup of a name, a missing one or a changed
// order fails the test. The source lies in a folder, which shows that names are resolved through
// their folder.
TEST_P(NameLookupTest, EachNameIsLookedUpOnce) {
  const LookupCase& c = GetParam();
  disk.AddFile("dir/a.dat", source, kArchive | kReadOnly);
  c.files(disk);
  console.AddKeys(c.keys);
  SetJob("dir/a.dat", c.destino, 0, 10);
  TheJob.replaceSourceSilently = c.silently;
  ExpectCompletion(Run(), 10);
  EXPECT_EQ(disk.NameLookups(), c.lookups);
}

// The piece takes its permissions from the source's own file, whatever
// holds the source's name by the end.
TEST_F(RunJobTest, ThePieceTakesThePermissionsOfTheSourcesOwnFile) {
  disk.AddFile("a.dat", source);
  // The address identifies the file whatever it is called. The last check finds the same address
  // under the name "moved", so a rename on this disk does not move the file in memory.
  const MemoryDisk::File* original = &disk.Get("a.dat");
  bool swapped = false;
  // The hook runs at every transfer, but the swap may happen only once, hence the flag. At the
  // first transfer the source is already open, so the job goes on reading the right file.
  disk.OnTransfer([&] {
    if (swapped) return;
    swapped = true;
    ASSERT_EQ(disk.Rename("a.dat", "moved"), 0);
    disk.AddFile("a.dat", "THEIRS").othersOwn = true;
  });
  console.AddKeys("S");
  SetJob("a.dat", "a.dat", 0, 10);
  ExpectCompletion(Run(), 10);
  EXPECT_EQ(disk.Get("a.dat").data, source.substr(0, 10));
  // Taking the permissions by name at the end would find the stranger's file; they have to come
  // from the file the job has held since it opened it.
  EXPECT_EQ(disk.Get("a.dat").permissionsFrom, original);
  EXPECT_EQ(&disk.Get("moved"), original);
}

// Where the system opens a file again only by its name, what opens is
// compared with the file the job holds: another file put under the name
// meanwhile is error 4, nothing written, and the source's attributes back.
TEST_F(RunJobTest, AFileOpenedAgainByNameMustBeTheSourceItself) {
  disk.AddFile("a.dat", source, kArchive | kReadOnly | kHidden);
  // Makes the disk open a file again through its name, as some systems have to; otherwise the swap
  // planted below could not lead the second opening to another file.
  disk.ReopenByName(true);
  // The first opening is the source's; the second, its opening again.
  disk.OnCall(
      DiskOp::kOpen,
      [this] {
        ASSERT_EQ(disk.Rename("a.dat", "moved"), 0);
        disk.AddFile("a.dat", "THEIRS");
      },
      1);
  // Source and destination are the same and switch S is on, so the job needs a second opening of
  // the source to write into it, and this is the opening that the swap meets.
  SetJob("a.dat", "a.dat", 0, 10);
  TheJob.replaceSourceSilently = true;
  TheJob.askIfDestinationExists = false;
  Ending end = Run();
  ExpectError(end, 4);
  EXPECT_EQ(end.report, "zuplan: a.dat: " + SystemErrorText(kNotTheSameFile));
  EXPECT_EQ(disk.Get("a.dat").data, "THEIRS");
  EXPECT_EQ(disk.Get("moved").data, source);
  // The attributes go back to the file that was opened first, under its new name. The file now
  // called a.dat is not the job's and keeps its bytes.
  EXPECT_EQ(disk.Get("moved").attributes, kArchive | kReadOnly | kHidden);
}

// A new destination is looked for and then created; an existing one needs no creation. In place,
// the destination's name is not looked up at all. When replacing, the temporary file is made in
// the current folder, linked into the source's folder, removed from the first and checked there
// before it is renamed over dir/a.dat, which is checked once more.
INSTANTIATE_TEST_SUITE_P(
    Roads, NameLookupTest,
    ::testing::Values(
        LookupCase{"NewDestination",
                   [](MemoryDisk&) {},
                   "b.dat",
                   "",
                   false,
                   {"FindPlace dir/a.dat", "OpenAt dir/a.dat", "FindPlace b.dat", "FindAt b.dat",
                    "CreateAt b.dat"}},
        LookupCase{"ExistingDestination",
                   [](MemoryDisk& d) { d.AddFile("b.dat", "old", kArchive | kReadOnly); },
                   "b.dat",
                   "S",
                   false,
                   {"FindPlace dir/a.dat", "OpenAt dir/a.dat", "FindPlace b.dat", "FindAt b.dat"}},
        LookupCase{"InPlace",
                   [](MemoryDisk&) {},
                   "dir/a.dat",
                   "S",
                   true,
                   {"FindPlace dir/a.dat", "OpenAt dir/a.dat"}},
        LookupCase{"SecondName",
                   [](MemoryDisk& d) { d.AddLink("alias", "dir/a.dat"); },
                   "alias",
                   "S",
                   false,
                   {"FindPlace dir/a.dat", "OpenAt dir/a.dat", "FindPlace alias", "FindAt alias"}},
        LookupCase{
            "Replacing",
            [](MemoryDisk&) {},
            "dir/a.dat",
            "S",
            false,
            {"FindPlace dir/a.dat", "OpenAt dir/a.dat", "FindPlace ZUPLAN.$$$", "FindAt ZUPLAN.$$$",
             "OpenOwnFile ZUPLAN.$$$", "CreatePrivate ZUPLAN.$$$", "NameIsFile ZUPLAN.$$$",
             "LinkOpen dir/ZUPLAN.$$$", "Examine ZUPLAN.$$$", "RemoveOpen ZUPLAN.$$$",
             "NameIsFile dir/ZUPLAN.$$$", "NameIsFile dir/ZUPLAN.$$$", "RenameOpen dir/ZUPLAN.$$$",
             "RenameOpen dir/a.dat", "NameIsFile dir/a.dat"}}),
    CaseName());

}  // namespace
