// Shared by the Windows build's end-to-end tests: the Linux build beside
// it, Wine's own commands in the tests' prefix, and the attributes as
// Windows shows them.
#pragma once

#include <string>
#include <vector>

#include "e2e/job_run.h"

inline RunResult LinuxZuplan(const TempDir& dir, const std::vector<std::string>& arguments,
                             const std::string& input = "") {
  return RunProgram(ZUPLAN_LINUX_BINARY, arguments, dir.path(), input);
}

// A Windows program (cmd, or a copy of zuplan.exe) under Wine in `directory`.
inline RunResult Wine(const std::string& directory, const std::vector<std::string>& arguments,
                      const std::string& input = "") {
  std::vector<std::string> command = {std::string("WINEPREFIX=") + ZUPLAN_WINE_PREFIX,
                                      "WINEDEBUG=-all",
                                      "WINEDLLOVERRIDES=mscoree,mshtml=", "LC_ALL=C.UTF-8", "wine"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunProgram("/usr/bin/env", command, directory, input);
}

// One flag at a time, as attrib takes them: "+R", "-H" ...
inline void Attrib(const TempDir& dir, const std::string& flag, const std::string& name) {
  RunResult run = Wine(dir.path(), {"cmd", "/c", "attrib", flag, name});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
}

// The letters of attrib's listing: "A", "AHR", "" ... in that order.
inline std::string AttributeLetters(const TempDir& dir, const std::string& name) {
  RunResult run = Wine(dir.path(), {"cmd", "/c", "attrib", name});
  std::string flags = run.out.substr(0, run.out.find(':'));
  std::string letters;
  for (char letter : std::string("ASHR")) {
    if (flags.find(letter) != std::string::npos) letters += letter;
  }
  return letters;
}
