// The only ways the program ends: an exit code after the console is put
// back, or the run-time error report.
#pragma once

#include <string_view>

// The process ends with `code`; `report` (possibly empty) is the line for
// standard error. The program's own never returns; tests put in one that
// lets a single process see many endings.
using ExitFunction = void (*)(int code, std::string_view report);
void SetExitFunction(ExitFunction exitFunction);

// Puts back what the program changed of its surroundings (the terminal)
// before the process ends; `afterError` for the run-time error report. The
// console sets it when it starts.
using FinishFunction = void (*)(bool afterError);
void SetFinishFunction(FinishFunction finishFunction);

[[noreturn]] void EndProgram(int code);

// What a failed file or screen operation was doing, which picks the error
// number when the system's error does not.
enum class FailedOperation { kOpen, kRead, kWrite };

// The run-time error number for a system error (errno) met while doing
// `operation`; a system error of 0 means a short read or write.
int RunTimeErrorNumber(int systemError, FailedOperation operation);

// The run-time error number of an error that only this system has (a disk
// quota); 0 for an error every system shares.
int SystemOwnRunTimeNumber(int systemError);

// "Runtime error N: description: system message" on standard error, exit code N.
[[noreturn]] void FailAtRunTime(int systemError, FailedOperation operation);
