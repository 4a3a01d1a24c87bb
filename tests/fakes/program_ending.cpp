/*
 * An installed exit function throws, so an ending unwinds the program's stack to RunToEnd, which
 * returns it as a value.
 */
#include "fakes/program_ending.h"

#include "messages/run_time_errors.h"
#include "platform/program_end.h"

namespace {

struct ProgramEnded {
  int code;
  std::string report;
};

[[noreturn]] void ThrowEnding(int code, std::string_view report) {
  // Copied, as the viewed text may be gone after unwinding.
  throw ProgramEnded{code, std::string(report)};
}

}  // namespace

Ending RunToEnd(const std::function<void()>& program) {
  SetExitFunction(ThrowEnding);
  UseRunTimeErrorWords();
  try {
    // Exceptions of other types pass through to the caller.
    program();
  } catch (const ProgramEnded& end) {
    return Ending{true, end.code, end.report};
  }
  return Ending{};
}
