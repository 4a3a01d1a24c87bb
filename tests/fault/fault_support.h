// What the fault tests need beyond the shared support: private mounts for
// tests run as root, and the program started in the background so that a
// test can act on it while it runs.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Whether this process may mount file systems: root, in a mount namespace
// of its own (made on first call), so that nothing it mounts outlives it.
bool CanMount();
// A tmpfs of `bytes` at `directory` (created when missing); false on failure.
bool MountTmpfs(const std::string& directory, size_t bytes);
bool RemountReadOnly(const std::string& directory);
void Unmount(const std::string& directory);

// The program without a terminal, in a new session, in `directory`, with
// standard input read from `inputFile` (empty: nothing) and standard output
// and error kept in files under `directory`.
struct BackgroundProgram {
  pid_t pid = -1;
  std::string outPath;
  std::string errPath;
};
BackgroundProgram StartProgram(const std::vector<std::string>& arguments,
                               const std::string& directory, const std::string& inputFile);

struct ProgramOutcome {
  int exitCode = -1;  // -1 when a signal ended it
  int signal = 0;
  std::string out;
  std::string err;
};
ProgramOutcome WaitForProgram(const BackgroundProgram& program);

// Microseconds of a monotonic clock.
int64_t NowMicroseconds();
