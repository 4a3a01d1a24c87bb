#include "messages/language.h"

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "messages/catalogue.h"
#include "messages/language_text.h"
#include "messages/screen_reports.h"
#include "platform/calls_taking_breaks.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/disk.h"
#include "platform/own_program.h"
#include "platform/program_end.h"
#include "platform/settings_folder.h"

namespace {

// Open from loading until the program ends.
FileHandle languageFile = -1;

// Far more than any translation needs.
constexpr int64_t kLargestLanguageFile = 1 << 20;

// Where the language file is looked for; nowhere when the executable
// cannot be found.
LanguageFileSearch Search() {
  std::string executable;
  if (ExecutablePath(&executable) != 0) return {};
  uint16_t shared = TheDisk().ReadAttributes(SharedLanguageFolder(executable), Links::kFollow);
  return SearchForLanguageFile(executable, UserSettingsFolder(),
                               InstallationSettingsFolder(InstallationPrefix(executable)),
                               (shared & kDirectory) != 0);
}

// Only a regular file within bounds can be a language file: anything else
// (a pipe, a device, a link to one, a huge file) is one that cannot be
// read, and is never waited for or read. A settings file (the user's own,
// the administrator's) is one that nobody else may have written: its
// letters are the switches' and the answers', which another user must not
// choose for an administrator who kept that user's HOME.
bool OpenForReading(const std::string& name, bool settingsFile, FileHandle* file) {
  Disk& disk = TheDisk();
  std::string distrust;
  const int error = settingsFile
                        ? disk.OpenSettingsFile(name, file, &distrust)
                        : disk.Open(name, OpenMode::kReadOnlyRegularFile, Links::kFollow, file);
  if (!distrust.empty()) NoteForTheEnd(DiagnosticLine(name, distrust + "; passed over"));
  if (error != 0) return false;
  int64_t size = 0;
  if (disk.Size(*file, &size) == 0 && size <= kLargestLanguageFile) return true;
  disk.Close(*file);
  return false;
}

std::string ReadFromStart(FileHandle file, const std::string& name) {
  int error = TheDisk().Seek(file, 0);
  if (error != 0) FailAtRunTime(error, FailedOperation::kRead, name);
  std::string content;
  char block[16384];
  // A file that grew after it was opened is read no further than the bound.
  while (static_cast<int64_t>(content.size()) < kLargestLanguageFile) {
    size_t done = 0;
    error = ReadTakingBreaks(TheDisk(), file, block, sizeof block, &done);
    if (error != 0) FailAtRunTime(error, FailedOperation::kRead, name);
    content.append(block, done);
    if (done < sizeof block) break;
  }
  return content;
}

// A language file taken: open, and what it holds.
struct TakenFile {
  FileHandle file = -1;
  std::string name;
  std::string content;
};

enum class Taking { kTaken, kNotThere, kRefused };

// A file that gives no text at all (a mistyped header, another program's
// file) would leave the screens in the built-in language without a word:
// it is refused, and told. Headers of no known section are told too, even
// in a file that is used.
Taking Take(const std::string& name, bool settingsFile, TakenFile* taken) {
  FileHandle file;
  if (!OpenForReading(name, settingsFile, &file)) return Taking::kNotThere;
  std::string content = ReadFromStart(file, name);
  const LanguageFileFindings findings = ExamineLanguageFile(content);
  for (const std::string& header : findings.unknownHeaders) {
    NoteForTheEnd(DiagnosticLine(name, "no such section: " + cp437::ToUtf8(header) +
                                           " (a header's second character is its"
                                           " number, 1 to 4)"));
  }
  if (!findings.givesText) {
    NoteForTheEnd(DiagnosticLine(name, findings.hasKnownHeader
                                           ? "its sections hold no text; passed over"
                                           : "no section header such as [1 Help] found;"
                                             " passed over"));
    TheDisk().Close(file);
    return Taking::kRefused;
  }
  *taken = TakenFile{file, name, std::move(content)};
  return Taking::kTaken;
}

// The first of the places that holds a file that can be read and gives
// text, open; false when none does. One that is refused is passed over;
// `defaultPlaceHeldOne` tells whether one stood at the default's place.
bool TakeFirstFound(const LanguageFileSearch& search, TakenFile* taken,
                    bool* defaultPlaceHeldOne = nullptr) {
  for (const std::string& name : search.places) {
    const bool settingsFile = name == search.usersOwn || name == search.administrators;
    const Taking taking = Take(name, settingsFile, taken);
    if (taking == Taking::kTaken) return true;
    if (taking == Taking::kRefused && name == search.defaultPlace && defaultPlaceHeldOne)
      *defaultPlaceHeldOne = true;
  }
  return false;
}

}  // namespace

std::string LanguageFileName(std::string_view executablePath) {
  std::string name(executablePath);
  size_t nameStart = name.find_last_of(PathSeparators()) + 1;  // 0 without a directory
  size_t length = name.size() - nameStart;
  bool hasExtension = length > 4 && name[name.size() - 4] == '.' &&
                      name.find('.', name.size() - 3) == std::string::npos;
  if (hasExtension) name.resize(name.size() - 3);
  else name += '.';
  return name + "LNG";
}

std::string InstallationPrefix(std::string_view executablePath) {
  std::string path(executablePath);
  size_t slash = path.find_last_of(PathSeparators());
  if (slash == std::string::npos) return "";
  // The path is the real one, links resolved: its folder's parent is found
  // by taking off the folder's own name.
  std::string folder = path.substr(0, slash);
  size_t parentEnd = folder.find_last_of(PathSeparators());
  return parentEnd == std::string::npos ? "" : folder.substr(0, parentEnd);
}

std::string SharedLanguageFolder(std::string_view executablePath) {
  size_t slash = executablePath.find_last_of(PathSeparators());
  if (slash == std::string_view::npos) return "";
  const std::string separator(1, executablePath[slash]);
  return InstallationPrefix(executablePath) + separator + "share" + separator + "zuplan";
}

LanguageFileSearch SearchForLanguageFile(std::string_view executablePath,
                                         std::string_view userSettingsFolder,
                                         std::string_view installationSettingsFolder,
                                         bool installed) {
  // The executable's own separator, or the system's first.
  size_t slash = executablePath.find_last_of(PathSeparators());
  const std::string separator(
      1, slash == std::string_view::npos ? PathSeparators().front() : executablePath[slash]);
  LanguageFileSearch search;
  if (!installed) {
    search.defaultPlace = LanguageFileName(executablePath);
    search.places.push_back(search.defaultPlace);
  }
  // The user's own file holds the letters too: it is chosen by the user,
  // never by the locale, so that a script's answers keep their meaning.
  if (!userSettingsFolder.empty()) {
    // The root folder has its separator already.
    const bool endsInSeparator =
        PathSeparators().find(userSettingsFolder.back()) != std::string_view::npos;
    search.usersOwn = std::string(userSettingsFolder) + (endsInSeparator ? "" : separator) +
                      "zuplan" + separator + "zuplan.LNG";
    search.places.push_back(search.usersOwn);
  }
  if (!installed) return search;
  // The machine's choice, which no package owns, before the package's own.
  if (!installationSettingsFolder.empty()) {
    search.administrators =
        std::string(installationSettingsFolder) + separator + "zuplan" + separator + "zuplan.LNG";
    search.places.push_back(search.administrators);
  }
  search.places.push_back(SharedLanguageFolder(executablePath) + separator + "zuplan.LNG");
  return search;
}

int WriteLanguageFile(const std::string& name) {
  Disk& disk = TheDisk();
  std::string temporary = name + "." + std::to_string(ProcessId()) + ".tmp";
  FileHandle file;
  int error = TakingBreaks([&] { return disk.Create(temporary, Links::kDoNotFollow, &file); });
  if (error != 0) return error;
  const std::string content = DefaultLanguageFile();
  size_t done = 0;
  error = WriteTakingBreaks(disk, file, content.data(), content.size(), &done);
  if (error == 0 && done < content.size()) error = EIO;  // a short write
  // On the medium before it gets its real name, so that a crash leaves no
  // empty language file behind.
  if (error == 0) error = disk.Sync(file);
  int closeError = disk.Close(file);
  if (error == 0) error = closeError;
  if (error != 0) {
    disk.Remove(temporary);
    return error;
  }
  // Another run may have put the file in place meanwhile; it is kept.
  error = disk.Link(temporary, name);
  if (error == 0 || error == EEXIST) {
    disk.Remove(temporary);
    return 0;
  }
  // A file system without links: the file moves into place whole.
  error = disk.Rename(temporary, name);
  if (error != 0) disk.Remove(temporary);
  return error;
}

void LoadLanguage() {
  LanguageFileSearch search = Search();
  TakenFile taken;
  bool defaultPlaceHeldOne = false;
  if (!TakeFirstFound(search, &taken, &defaultPlaceHeldOne)) {
    // The default is written beside a portable program only, and only where
    // no file stands: a file beside an installed one would belong to no
    // package and hide every later file. Where it is not written, the
    // built-in texts serve, without a word: the file is a convenience.
    Catalogue = BuiltinCatalogue();
    const std::string& place = search.defaultPlace;
    if (place.empty() || defaultPlaceHeldOne || WriteLanguageFile(place) != 0) return;
    if (Take(place, false, &taken) != Taking::kTaken) return;
  }
  languageFile = taken.file;
  Catalogue = CatalogueFromLanguageFile(taken.content);
}

namespace {

// The file the search takes now, read and closed again; false for none.
bool ReadFound(TakenFile* taken) {
  if (!TakeFirstFound(Search(), taken)) return false;
  TheDisk().Close(taken->file);
  return true;
}

}  // namespace

std::string FoundLanguageFileContent() {
  TakenFile taken;
  return ReadFound(&taken) ? taken.content : DefaultLanguageFile();
}

std::string FoundLanguageFileName() {
  TakenFile taken;
  return ReadFound(&taken) ? taken.name : "";
}

void ShowHelp() {
  ShowTitle();
  // The file is looked for again, and opened again from its start.
  for (const std::string& line : HelpFromLanguageFile(FoundLanguageFileContent())) {
    WriteText(line);
    WriteLineEnd();
  }
  EndProgram(kExitCompleted);
}
