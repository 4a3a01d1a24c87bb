// The help and the version as plain text on standard output, for --help
// and --version: no console, no screen, nothing written to disk. Each ends
// with exit code 0, or kExitReaderGone when standard output's reader has
// left before the text was out.
#pragma once

// The help section of the language file found (the built-in one when there
// is none), in the user's locale encoding.
[[noreturn]] void PrintHelp();
// "zuplan", the version, a line on what the program is, and a line naming
// the language file found (or telling that the built-in texts serve).
[[noreturn]] void PrintVersion();
