// Shared by the end-to-end and fault tests: running the built program in a
// temporary directory and reading what it leaves behind.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/files.h"
#include "support/named_case.h"
#include "support/screen_text.h"

inline RunResult Zuplan(const TempDir& dir, const std::vector<std::string>& arguments,
                        const std::string& input = "") {
  return RunProgram(ZUPLAN_BINARY, arguments, dir.path(), input);
}

// The program started by a shell: `line` follows the program's name, its
// parameters and redirections in the shell's syntax.
inline RunResult ZuplanThroughShell(const TempDir& dir, const std::string& line,
                                    const std::string& input = "", Output output = Output::kRead) {
  return RunProgram("/bin/sh", {"-c", "exec \"$0\" " + line, ZUPLAN_BINARY}, dir.path(), input, 60,
                    output);
}

inline const std::string kErrorHeader = "¡¡¡ Se ha producido un error !!!";
inline const std::string kAbortText = "Abortado por el usuario.";
inline const std::string kSameFileQuestion =
    "El fichero origen es el mismo que el destino. ¿Sobreescribir (S/N)? ";
inline const std::string kDestinationQuestion =
    "El fichero de destino ya existe. ¿Sobreescribir o Anexar (S/A)? ";
inline const std::string kTemporary = "ZUPLAN.$$$";
// The start of the completion report.
inline const std::string kCompletion = "Se han copiado";

inline std::string ErrorText(int number) {
  switch (number) {
    case 2: return "Error abriendo el fichero de origen ";
    case 3: return "Quieres copiar más bytes de los que hay en el fichero origen.";
    case 4: return "Error abriendo fichero destino ";
    case 7: return "Error en el fichero temporal ZUPLAN.$$$";
    default: return "?";
  }
}

inline std::string CompletionRow(int64_t count) {
  return std::string(27, ' ') + "Se han copiado " + std::to_string(count) + " bytes.";
}

inline std::string Shown(const RunResult& run) {
  return "exit " + std::to_string(run.exitCode) + ", screen:\n" + run.out + "stderr:\n" + run.err;
}

// The completion screen: title, then the byte count on row 5.
inline void ExpectCompleted(const RunResult& run, int64_t count) {
  EXPECT_EQ(run.exitCode, 0) << Shown(run);
  EXPECT_NE(ScreenRow(run.out, 2).find("Zuplanero - v " ZUPLAN_PROJECT_VERSION), std::string::npos)
      << Shown(run);
  EXPECT_EQ(ScreenRow(run.out, 5), CompletionRow(count)) << Shown(run);
  EXPECT_EQ(run.err, "");
}

// The numbered error report on rows 5 and 6, and its exit code.
inline void ExpectError(const RunResult& run, int number) {
  EXPECT_EQ(run.exitCode, number) << Shown(run);
  // Texts ending in a blank lose it with the rest of the row's trailing blanks.
  std::string text = Centered(ErrorText(number));
  text.erase(text.find_last_not_of(' ') + 1);
  EXPECT_EQ(ScreenRow(run.out, 5), Centered(kErrorHeader)) << Shown(run);
  EXPECT_EQ(ScreenRow(run.out, 6), text) << Shown(run);
  EXPECT_EQ(run.out.find(kCompletion), std::string::npos);
}

inline void ExpectAborted(const RunResult& run) {
  EXPECT_EQ(run.exitCode, 1) << Shown(run);
  EXPECT_EQ(ScreenRow(run.out, 5), Centered(kAbortText)) << Shown(run);
}

// End of input at a question ends the program as Ctrl-Break does, with the
// question still on the screen.
inline void ExpectBrokenAt(const RunResult& run, const std::string& question) {
  EXPECT_EQ(run.exitCode, 255) << Shown(run);
  // The question may wrap at the last column: read the screen as one line.
  std::string screen = run.out;
  std::erase(screen, '\n');
  EXPECT_NE(screen.find(question + "^C"), std::string::npos) << Shown(run);
}

inline struct timespec ModificationTime(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mtim;
}

inline void SetModificationTime(const std::string& path, time_t seconds, long nanoseconds) {
  struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, nanoseconds}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}
