#include "program_ending.h"

#include <cstdio>
#include <cstdlib>

#include "platform/program_end.h"

namespace {

struct Ended {
  int code;
  std::string report;
};

void ThrowEnding(int code, std::string_view report) { throw Ended{code, std::string(report)}; }

}  // namespace

FuzzEnding RunCatchingEnd(const std::function<void()>& program) {
  SetExitFunction(ThrowEnding);
  try {
    program();
  } catch (const Ended& end) {
    return FuzzEnding{true, end.code, end.report};
  }
  return FuzzEnding{};
}

void PropertyFailed(const std::string& what) {
  std::fprintf(stderr, "property failed: %s\n", what.c_str());
  std::abort();
}
