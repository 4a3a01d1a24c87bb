#include "support/program_trap.h"

#include "job/copy_plan.h"
#include "job/job.h"
#include "messages/catalogue.h"
#include "platform/break_flag.h"
#include "platform/parameters.h"
#include "platform/program_end.h"

void ProgramTest::SetUp() {
  UseConsole(&console);
  UseDisk(&disk);
  Catalogue = BuiltinCatalogue();
  TheJob = Job{};
  SetParameters(std::vector<std::string>{});
  ClearBreakRequest();
  HoldBackBreaks(false);
  (void)TakeNotes();  // none from an earlier test's run
  SetWrittenFileStatement(nullptr);
  // The system's copy takes no time: its runs double from one to the next.
  UseRunClock([] { return int64_t{0}; });
}

void ProgramTest::TearDown() {
  UseConsole(nullptr);
  UseDisk(nullptr);
  UseRunClock(nullptr);
}
