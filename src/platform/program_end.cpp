/*
 * Ends the process by two paths, an ordinary ending and a run-time error, which keep the same
 * order: run the pending put-back action, call the finish function if one is set, then hand the
 * exit code and the report to the exit function. Notes gathered along the way are placed before
 * the report. The functions these paths call are held in replaceable pointers, and the run-time
 * error path needs its explanation registered first.
 */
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
RunTimeErrorExplanation runTimeErrorExplanation = nullptr;
std::vector<std::string> notes;

// The waiting lines, then the ending's own.
std::string WithNotes(std::string_view report) {
  std::string lines = TakeNotes();
  if (lines.empty()) return std::string(report);
  // Each note carries its own line end, and ExitProcess adds one after the report. With no report
  // the last note gives its own up: notes "a" and "b" become "a\nb", not a text with a blank line
  // after it.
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
  // The pointer is never null, so EarlyEndLine calls it unchecked.
  writtenFileStatement = statement ? statement : NothingWritten;
}

std::string EarlyEndLine(std::string_view how) {
  return "zuplan: " + std::string(how) + ": " + writtenFileStatement();
}

std::string DiagnosticLine(std::string_view name, std::string_view reason) {
  // The name "a b" with a reason holding a line feed, "x\ny", gives: zuplan: 'a b': x?y
  return "zuplan: " + ShellQuoted(name) + ": " + ShownPlainly(reason);
}

std::string DiagnosticNote(std::string_view text) { return "zuplan: " + ShownPlainly(text); }

std::string SystemErrorText(int systemError) {
  switch (systemError) {
    case kLinkOfAnotherUser:
      return "a symbolic link that another user made, not followed; name the file itself";
    case kNotTheSameFile: return "is no longer the file it was when the job looked it up";
    case kInUseByAnotherProgram: return "in use by another program";
    // A later strerror call may reuse its buffer; the returned string is a copy.
    default: return std::strerror(systemError);
  }
}

// EPIPE comes back from a write only while SIGPIPE does not end the process.
bool ReaderHasLeft(int systemError) { return systemError == EPIPE; }

namespace {

[[noreturn]] void EndAtRunTime(int number, const std::string& line) {
  PutBackNow();
  if (finishFunction) finishFunction(true);
  exitFunction(number, WithNotes(line));
  // Keeps the noreturn promise should a replaced exit function return.
  std::abort();
}

RunTimeError Explained(int systemError, FailedOperation operation) {
  if (!runTimeErrorExplanation) std::abort();  // no program may fail before it registers one
  return runTimeErrorExplanation(systemError, operation);
}

}  // namespace

void SetRunTimeErrorExplanation(RunTimeErrorExplanation explanation) {
  runTimeErrorExplanation = explanation;
}

void FailAtRunTime(int systemError, FailedOperation operation, std::string_view name) {
  const RunTimeError error = Explained(systemError, operation);
  EndAtRunTime(error.number, DiagnosticLine(name, error.reason));
}

void FailWritingStream(int systemError, std::string_view stream) {
  const RunTimeError error = Explained(systemError, FailedOperation::kWrite);
  // DiagnosticLine would put "standard output" in quotes because of its space.
  EndAtRunTime(error.number, DiagnosticNote(std::string(stream) + ": " + error.reason));
}
