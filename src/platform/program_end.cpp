#include "platform/program_end.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void ExitProcess(int code, std::string_view report) {
  if (!report.empty()) {
    std::string line(report);
    line += '\n';
    // Nothing is left to tell if standard error is gone.
    (void)std::fwrite(line.data(), 1, line.size(), stderr);
  }
  std::exit(code);
}

ExitFunction exitFunction = ExitProcess;
FinishFunction finishFunction = nullptr;

const char* Description(int number) {
  switch (number) {
    case 2: return "file not found";
    case 3: return "path not found";
    case 4: return "too many open files";
    case 5: return "access denied";
    case 6: return "invalid file handle";
    case 100: return "disk read error";
    case 101: return "disk write error";
    case 150: return "disk is write-protected";
    default: return "input/output error";
  }
}

}  // namespace

void SetExitFunction(ExitFunction function) { exitFunction = function; }
void SetFinishFunction(FinishFunction function) { finishFunction = function; }

void EndProgram(int code) {
  if (finishFunction) finishFunction(false);
  exitFunction(code, {});
  std::abort();  // an exit function never returns
}

int RunTimeErrorNumber(int systemError, FailedOperation operation) {
  if (int number = SystemOwnRunTimeNumber(systemError)) return number;
  switch (systemError) {
    case ENOENT: return 2;
    case ENOTDIR: case ELOOP: case ENAMETOOLONG: return 3;
    case EMFILE: case ENFILE: return 4;
    case EACCES: case EPERM: case EISDIR: case ETXTBSY: return 5;
    case EBADF: return 6;
    case ENOSPC: case EFBIG: return 101;
    case EROFS: return 150;
    default: break;
  }
  switch (operation) {
    case FailedOperation::kOpen: return 5;
    case FailedOperation::kRead: return 100;
    case FailedOperation::kWrite: return 101;
  }
  return 5;
}

void FailAtRunTime(int systemError, FailedOperation operation) {
  int number = RunTimeErrorNumber(systemError, operation);
  std::string report = "Runtime error " + std::to_string(number) + ": " + Description(number);
  report += ": ";
  if (systemError != 0) {
    report += std::strerror(systemError);
  } else {
    report += operation == FailedOperation::kRead ? "fewer bytes read than the piece needs"
                                                  : "fewer bytes written than asked";
  }
  if (finishFunction) finishFunction(true);
  exitFunction(number, report);
  std::abort();
}
