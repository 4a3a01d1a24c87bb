// The help and the version as plain text on standard output, for --help
// and --version: no console, no screen, nothing written to disk.
#pragma once

// The help section of the language file found (the built-in one when there
// is none), in the user's locale encoding; exit code 0.
[[noreturn]] void PrintHelp();
// "zuplan", the version, a line on what the program is, and a line naming
// the language file found (or telling that the built-in texts serve);
// exit code 0.
[[noreturn]] void PrintVersion();
