// One extraction, from the filled job to the exit code.
#pragma once

inline constexpr char kTemporaryName[] = "ZUPLAN.$$$";

[[noreturn]] void RunJob();
