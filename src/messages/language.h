// The language file beside the executable: the catalogue's texts and
// letters, and the help screen.
#pragma once

#include <string>
#include <string_view>

// Fills the catalogue from the language file, writing the file with its
// built-in content first when it cannot be opened. The file stays open.
void LoadLanguage();
// Section 1 under the title; exit code 0.
[[noreturn]] void ShowHelp();

// The executable's path with its three-character extension replaced by
// "LNG", or with ".LNG" added when its file name has no such extension.
std::string LanguageFileName(std::string_view executablePath);

// Puts a file with the built-in content under `name` unless a file of that
// name exists by then: written whole under a name of its own first, so that
// no other process ever reads it half written. Ends the program with the
// run-time error report when it cannot be written.
void WriteLanguageFile(const std::string& name);
