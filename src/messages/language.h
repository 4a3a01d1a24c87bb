// The language file beside a portable executable, the user's own, or where
// an installation puts it: the catalogue's texts and letters, and the help
// screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Fills the catalogue from the first language file found. When there is
// none, a portable program writes the file beside itself with its built-in
// content and reads it; an installed one, or where the file cannot be
// written, keeps the built-in texts. The file stays open.
void LoadLanguage();
// Section 1 under the title; exit code 0.
[[noreturn]] void ShowHelp();

// The content of the first language file found, without writing one; the
// built-in content when there is none.
std::string FoundLanguageFileContent();
// The name of the first language file found, without writing one; empty
// when the built-in texts serve.
std::string FoundLanguageFileName();

// The executable's path with its three-character extension replaced by
// "LNG", or with ".LNG" added when its file name has no such extension.
std::string LanguageFileName(std::string_view executablePath);

// Where the language file is looked for, in order, and where the default
// is written when none is found there.
struct LanguageFileSearch {
  std::vector<std::string> places;
  // Empty for an installed program, which writes nothing beside itself.
  std::string defaultPlace;
  // The user's own file among the places; empty without a settings folder.
  std::string usersOwn;
  // The administrator's file among the places; empty for a portable
  // program, or where the system has no such folder.
  std::string administrators;
};

// The folder an installation lies in, for an executable at its real path:
// the one above the executable's folder (/usr for /usr/bin/zuplan).
std::string InstallationPrefix(std::string_view executablePath);
// An installation's shared folder: share/zuplan/ in its prefix
// (/usr/bin/zuplan has /usr/share/zuplan). A program without that folder
// beside it is portable.
std::string SharedLanguageFolder(std::string_view executablePath);

// A portable program reads the file beside itself, then the user's own
// (zuplan/zuplan.LNG in the user's settings folder, when there is one), and
// writes its default beside itself; an installed program reads the user's
// own, then the administrator's (zuplan/zuplan.LNG in the installation's
// settings folder, when the system has one), then the shared one, and
// writes nothing. The user's own and the administrator's are read only
// when nobody else may have written them: such a file is passed over for
// the next place, and told on standard error when the program ends.
LanguageFileSearch SearchForLanguageFile(std::string_view executablePath,
                                         std::string_view userSettingsFolder,
                                         std::string_view installationSettingsFolder,
                                         bool installed);

// Puts a file with the built-in content under `name` unless a file of that
// name exists by then: written whole under a name of its own first, so that
// no other process ever reads it half written. 0, or the system's error
// when it cannot be written (nothing is left behind then).
int WriteLanguageFile(const std::string& name);
