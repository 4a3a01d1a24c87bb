// The only ways the program ends: an exit code after the console is put
// back, or the run-time error report. The mechanism is here; a run-time
// error's number and words come from the explanation registered below.
#pragma once

#include <string>
#include <string_view>

// The exit codes besides the numbered errors' and the run-time errors'.
inline constexpr int kExitCompleted = 0;  // the job done, or the help shown
inline constexpr int kExitAborted = 1;    // abandoned by the user
inline constexpr int kExitBreak = 255;    // Ctrl-Break, or no more keys to come
// The help or the version into a pipe whose reader has left: what a shell
// shows for a program that the closed pipe's signal ended.
inline constexpr int kExitReaderGone = 141;

// The process ends with `exitCode`; `report` (possibly empty) is the line for
// standard error. The program's own never returns; tests put in one that
// lets a single process see many endings.
using ExitFunction = void (*)(int exitCode, std::string_view report);
void SetExitFunction(ExitFunction exitFunction);

// Puts back what the program changed of its surroundings (the terminal)
// before the process ends; `afterError` for the run-time error report. The
// console sets it when it starts.
using FinishFunction = void (*)(bool afterError);
void SetFinishFunction(FinishFunction finishFunction);

// Ends with `exitCode` once the console is put back; a diagnostic line, when
// given, then goes to standard error, so that it follows the screen.
[[noreturn]] void EndProgram(int exitCode, std::string_view diagnostic = {});

// A diagnostic line that waits for the program's end, however it ends, and
// goes to standard error before the ending's own line: what the program
// passed over on its way is told after the screen, where it stays seen. A
// line already waiting is not added again.
void NoteForTheEnd(const std::string& line);
// The waiting lines, each ended by a line end; none wait any more.
std::string TakeNotes();

// What the file the job writes holds, told by the job once that file is
// open ("b.dat holds the first 512 bytes of the piece"), for the line of an
// end the user brought about. Until one is set, and with nullptr, it is
// "nothing was written".
using WrittenFileStatement = std::string (*)();
void SetWrittenFileStatement(WrittenFileStatement statement);
// "zuplan: HOW: what the written file holds", HOW as "aborted by the user"
// or "interrupted".
std::string EarlyEndLine(std::string_view how);

// "zuplan: NAME: reason", one line whatever the name holds: the name as a
// shell would need it typed (ShellQuoted), the reason with every byte that
// cannot be shown as "?".
std::string DiagnosticLine(std::string_view name, std::string_view reason);
// "zuplan: text", the text in the program's own words, shown as the reason
// is.
std::string DiagnosticNote(std::string_view text);

// The system's description of one of its error numbers.
std::string SystemErrorText(int systemError);

// Whether a failed write found nobody to read it any more: a pipe closed at
// its other end, as when the command it was piped into has ended.
bool ReaderHasLeft(int systemError);

// What a failed file or screen operation was doing, which picks the error
// number when the system's error does not.
enum class FailedOperation { kOpen, kRead, kWrite };

// The run-time error report's number, which becomes the exit code, and its
// reason in the program's words.
struct RunTimeError {
  int number;
  std::string reason;
};
// Explains a system error (errno) met while doing `operation`; a system
// error of 0 means a short read or write. The program's messages give it,
// registered before anything can fail: until then a run-time error aborts.
using RunTimeErrorExplanation = RunTimeError (*)(int systemError, FailedOperation operation);
void SetRunTimeErrorExplanation(RunTimeErrorExplanation explanation);

// "zuplan: NAME: reason (run-time error N)" on standard error, exit code N;
// NAME is the file that failed.
[[noreturn]] void FailAtRunTime(int systemError, FailedOperation operation, std::string_view name);
// The same for a write to one of the program's own streams, named in words
// ("standard output"), not quoted as a file's name is.
[[noreturn]] void FailWritingStream(int systemError, std::string_view stream);
