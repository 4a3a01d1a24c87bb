// The language file beside the executable, or where an installation puts
// it: the catalogue's texts and letters, and the help screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Fills the catalogue from the first language file found. When there is
// none, the file is written beside the executable with its built-in content
// and read; where it cannot be written, the built-in texts stay. The file
// stays open.
void LoadLanguage();
// Section 1 under the title; exit code 0.
[[noreturn]] void ShowHelp();

// The content of the first language file found, without writing one; the
// built-in content when there is none.
std::string FoundLanguageFileContent();

// The executable's path with its three-character extension replaced by
// "LNG", or with ".LNG" added when its file name has no such extension.
std::string LanguageFileName(std::string_view executablePath);

// Where the language file is looked for, in order: beside the executable,
// then in share/zuplan/ beside the executable's folder (/usr/bin/zuplan
// reads /usr/share/zuplan/zuplan.LNG). The path is the executable's real one.
std::vector<std::string> LanguageFilePlaces(std::string_view executablePath);

// Puts a file with the built-in content under `name` unless a file of that
// name exists by then: written whole under a name of its own first, so that
// no other process ever reads it half written. 0, or the system's error
// when it cannot be written (nothing is left behind then).
int WriteLanguageFile(const std::string& name);
