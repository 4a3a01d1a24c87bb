// The run-time error report in the program's words: the PC system's error
// numbers for the errors met, which become the exit code, and why.
#pragma once

#include "platform/program_end.h"

inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kDiskReadError = 100;
inline constexpr int kDiskWriteError = 101;
inline constexpr int kDiskWriteProtected = 150;

// The run-time error number for a system error (errno) met while doing
// `operation`; a system error of 0 means a short read or write.
int RunTimeErrorNumber(int systemError, FailedOperation operation);

// The number, and the reason: the system's description, or what a short
// read or write left undone, then "(run-time error N)".
RunTimeError ExplainRunTimeError(int systemError, FailedOperation operation);

// The program's end explains its run-time errors so from here on: the first
// thing every program that can fail does.
void UseRunTimeErrorWords();
