// The help and the version as plain text on standard output, for --help
// and --version: no console, no screen, nothing written to disk.
#pragma once

// The help section of the language file found (the built-in one when there
// is none), in the user's locale encoding; exit code 0.
[[noreturn]] void PrintHelp();
// "zuplan", the version, and a line on what the program is; exit code 0.
[[noreturn]] void PrintVersion();
