#include "messages/language.h"

#include <cerrno>
#include <string>
#include <vector>

#include "messages/catalogue.h"
#include "messages/language_text.h"
#include "messages/screen_reports.h"
#include "platform/calls_taking_breaks.h"
#include "platform/console.h"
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
  return SearchForLanguageFile(executable, UserSettingsFolder(), (shared & kDirectory) != 0);
}

// Only a regular file within bounds can be a language file: anything else
// (a pipe, a device, a link to one, a huge file) is one that cannot be
// read, and is never waited for or read. The user's own file is one that
// nobody else may have written: its letters are the switches' and the
// answers', which another user must not choose for an administrator who
// kept that user's HOME.
bool OpenForReading(const std::string& name, bool usersOwn, FileHandle* file) {
  Disk& disk = TheDisk();
  std::string distrust;
  const int error = usersOwn
                        ? disk.OpenSettingsFile(name, file, &distrust)
                        : disk.Open(name, OpenMode::kReadOnlyRegularFile, Links::kFollow, file);
  if (!distrust.empty()) NoteForTheEnd(DiagnosticLine(name, distrust + "; passed over"));
  if (error != 0) return false;
  int64_t size = 0;
  if (disk.Size(*file, &size) == 0 && size <= kLargestLanguageFile) return true;
  disk.Close(*file);
  return false;
}

// The first of the places that holds a file that can be read, open for
// reading; -1 when none does. One that is refused is passed over.
FileHandle OpenFirstFound(const LanguageFileSearch& search, std::string* found) {
  for (const std::string& name : search.places) {
    FileHandle file;
    if (OpenForReading(name, name == search.usersOwn, &file)) {
      *found = name;
      return file;
    }
  }
  return -1;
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

std::string SharedLanguageFolder(std::string_view executablePath) {
  std::string path(executablePath);
  size_t slash = path.find_last_of(PathSeparators());
  if (slash == std::string::npos) return "";
  // The path is the real one, links resolved: its folder's parent is found
  // by taking off the folder's own name.
  std::string folder = path.substr(0, slash);
  size_t parentEnd = folder.find_last_of(PathSeparators());
  std::string parent = parentEnd == std::string::npos ? "" : folder.substr(0, parentEnd);
  const std::string separator(1, path[slash]);
  return parent + separator + "share" + separator + "zuplan";
}

LanguageFileSearch SearchForLanguageFile(std::string_view executablePath,
                                         std::string_view userSettingsFolder, bool installed) {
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
  if (installed)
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
  std::string found;
  languageFile = OpenFirstFound(search, &found);
  if (languageFile < 0) {
    // The default is written beside a portable program only: a file beside
    // an installed one would belong to no package and hide every later
    // file. Where it is not written, the built-in texts serve, without a
    // word: the file is a convenience.
    Catalogue = BuiltinCatalogue();
    const std::string& place = search.defaultPlace;
    if (place.empty() || WriteLanguageFile(place) != 0) return;
    if (!OpenForReading(place, false, &languageFile)) return;
    found = place;
  }
  Catalogue = CatalogueFromLanguageFile(ReadFromStart(languageFile, found));
}

std::string FoundLanguageFileContent() {
  std::string found;
  FileHandle file = OpenFirstFound(Search(), &found);
  if (file < 0) return DefaultLanguageFile();
  std::string content = ReadFromStart(file, found);
  TheDisk().Close(file);
  return content;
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
