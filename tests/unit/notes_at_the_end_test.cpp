// Lines noted on the way wait for the program's end, however it ends, and
// come before the ending's own line, each once.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/program_end.h"
#include "support/named_case.h"
#include "support/program_trap.h"

namespace {

struct NotesCase : NamedCase {
  std::vector<std::string> notes;
  // Has to end the program: one that merely returns fails the test before its report is compared.
  std::function<void()> ending;
  // Lines are joined by newlines with none after the last, whether that is a note or the ending's
  // own line.
  std::string report;
};

class NotesAtTheEndTest : public ProgramTest, public ::testing::WithParamInterface<NotesCase> {};

TEST_P(NotesAtTheEndTest, ComeBeforeTheEndingsLineEachOnce) {
  const NotesCase& c = GetParam();
  for (const std::string& note : c.notes) NoteForTheEnd(note);
  // The notes are made before this call, so the ending must pick up lines that were already
  // waiting when it began.
  Ending end = RunToEnd(c.ending);
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.report, c.report);
  EXPECT_EQ(TakeNotes(), "");  // told, and none wait any more
}

// A repeated note keeps its first place: a, b, a is told as a, b, and then the ending's line c. An
// ending without a line leaves the notes alone in the report, and without notes only its own line
// appears. A run-time error builds its line itself, here from EIO on a read of "f", and the notes
// still precede it.
INSTANTIATE_TEST_SUITE_P(
    Endings, NotesAtTheEndTest,
    ::testing::Values(NotesCase{{"TwiceNotedOnce"},
                                {"zuplan: a: one", "zuplan: b: two", "zuplan: a: one"},
                                [] { EndProgram(kExitCompleted, "zuplan: c: report"); },
                                "zuplan: a: one\nzuplan: b: two\nzuplan: c: report"},
                      NotesCase{{"WithoutALineOfItsOwn"},
                                {"zuplan: a: one"},
                                [] { EndProgram(kExitAborted); },
                                "zuplan: a: one"},
                      NotesCase{{"NoneNoted"},
                                {},
                                [] { EndProgram(kExitCompleted, "zuplan: c: report"); },
                                "zuplan: c: report"},
                      NotesCase{
                          {"RunTimeError"},
                          {"zuplan: a: one"},
                          [] { FailAtRunTime(EIO, FailedOperation::kRead, "f"); },
                          "zuplan: a: one\nzuplan: f: Input/output error (run-time error 100)"}),
    CaseName());

}  // namespace
