#include "support/program_trap.h"

#include "job/job.h"
#include "messages/catalogue.h"
#include "platform/break_flag.h"
#include "platform/parameters.h"
#include "platform/program_end.h"

namespace {

struct ProgramEnded {
  int code;
  std::string report;
};

void ThrowEnding(int code, std::string_view report) {
  throw ProgramEnded{code, std::string(report)};
}

}  // namespace

Ending RunToEnd(const std::function<void()>& program) {
  SetExitFunction(ThrowEnding);
  try {
    program();
  } catch (const ProgramEnded& end) {
    return Ending{true, end.code, end.report};
  }
  return Ending{};
}

void ProgramTest::SetUp() {
  UseConsole(&console);
  UseDisk(&disk);
  Catalogue = BuiltinCatalogue();
  TheJob = Job{};
  SetParameters(std::vector<std::string>{});
  ClearBreakRequest();
}

void ProgramTest::TearDown() {
  UseConsole(nullptr);
  UseDisk(nullptr);
}
