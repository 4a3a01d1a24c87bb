#include "platform/program_end.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/diagnostic_output.h"
#include "platform/disk.h"
#include "platform/put_back_at_end.h"
#include "platform/shell_quote.h"

namespace {

[[noreturn]] void ExitProcess(int exitCode, std::string_view report) {
  if (!report.empty()) WriteDiagnosticLines(std::string(report) + '\n');
  std::exit(exitCode);
}

std::string NothingWritten() { return "nothing was written"; }

ExitFunction exitFunction = ExitProcess;
FinishFunction finishFunction = nullptr;
WrittenFileStatement writtenFileStatement = NothingWritten;
std::vector<std::string> notes;

// The waiting lines, then the ending's own.
std::string WithNotes(std::string_view report) {
  std::string lines = TakeNotes();
  if (lines.empty()) return std::string(report);
  if (report.empty()) lines.pop_back();
  return lines + std::string(report);
}

}  // namespace

void NoteForTheEnd(const std::string& line) {
  if (std::find(notes.begin(), notes.end(), line) == notes.end()) notes.push_back(line);
}

std::string TakeNotes() {
  std::string lines;
  for (const std::string& line : notes) lines += line + '\n';
  notes.clear();
  return lines;
}

void SetExitFunction(ExitFunction function) { exitFunction = function; }
void SetFinishFunction(FinishFunction function) { finishFunction = function; }

void EndProgram(int exitCode, std::string_view diagnostic) {
  PutBackNow();
  if (finishFunction) finishFunction(false);
  exitFunction(exitCode, WithNotes(diagnostic));
  std::abort();  // an exit function never returns
}

void SetWrittenFileStatement(WrittenFileStatement statement) {
  writtenFileStatement = statement ? statement : NothingWritten;
}

std::string EarlyEndLine(std::string_view how) {
  return "zuplan: " + std::string(how) + ": " + writtenFileStatement();
}

std::string DiagnosticLine(std::string_view name, std::string_view reason) {
  return "zuplan: " + ShellQuoted(name) + ": " + ShownPlainly(reason);
}

std::string DiagnosticNote(std::string_view text) { return "zuplan: " + ShownPlainly(text); }

std::string SystemErrorText(int systemError) {
  switch (systemError) {
    case kLinkOfAnotherUser:
      return "a symbolic link that another user made, not followed; name the file itself";
    case kNotTheSameFile: return "is no longer the file it was when the job looked it up";
    case kInUseByAnotherProgram: return "in use by another program";
    default: return std::strerror(systemError);
  }
}

bool ReaderHasLeft(int systemError) { return systemError == EPIPE; }

int RunTimeErrorNumber(int systemError, FailedOperation operation) {
  if (int number = SystemOwnRunTimeNumber(systemError)) return number;
  switch (systemError) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY: return kAccessDenied;
    case EBADF: return kInvalidHandle;
    case ENOSPC:
    case EFBIG: return kDiskWriteError;
    case EROFS: return kDiskWriteProtected;
    default: break;
  }
  switch (operation) {
    case FailedOperation::kOpen: return kAccessDenied;
    case FailedOperation::kRead: return kDiskReadError;
    case FailedOperation::kWrite: return kDiskWriteError;
  }
  return kAccessDenied;
}

namespace {

// The run-time error's number, and why in words: the system's, or what a
// short read or write left undone.
int RunTimeReason(int systemError, FailedOperation operation, std::string* reason) {
  int number = RunTimeErrorNumber(systemError, operation);
  if (systemError != 0) {
    *reason = SystemErrorText(systemError);
  } else {
    *reason = operation == FailedOperation::kRead ? "fewer bytes read than the piece needs"
                                                  : "fewer bytes written than asked";
  }
  *reason += " (run-time error " + std::to_string(number) + ")";
  return number;
}

[[noreturn]] void EndAtRunTime(int number, const std::string& line) {
  PutBackNow();
  if (finishFunction) finishFunction(true);
  exitFunction(number, WithNotes(line));
  std::abort();
}

}  // namespace

void FailAtRunTime(int systemError, FailedOperation operation, std::string_view name) {
  std::string reason;
  int number = RunTimeReason(systemError, operation, &reason);
  EndAtRunTime(number, DiagnosticLine(name, reason));
}

void FailWritingStream(int systemError, std::string_view stream) {
  std::string reason;
  int number = RunTimeReason(systemError, FailedOperation::kWrite, &reason);
  EndAtRunTime(number, DiagnosticNote(std::string(stream) + ": " + reason));
}
