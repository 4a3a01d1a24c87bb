#include "messages/language.h"

#include <cerrno>
#include <string>
#include <vector>

#include "messages/catalogue.h"
#include "messages/language_text.h"
#include "messages/screen_reports.h"
#include "platform/console.h"
#include "platform/disk.h"
#include "platform/own_program.h"
#include "platform/program_end.h"

namespace {

// Open from loading until the program ends.
FileHandle languageFile = -1;

// Far more than any translation needs.
constexpr int64_t kLargestLanguageFile = 1 << 20;

// Where the language file is looked for; nothing when the executable cannot
// be found.
std::vector<std::string> Places() {
  std::string executable;
  if (ExecutablePath(&executable) != 0) return {};
  return LanguageFilePlaces(executable);
}

// Only a regular file within bounds can be a language file: anything else
// (a pipe, a device, a link to one, a huge file) is one that cannot be
// read, and is never waited for or read.
bool OpenForReading(const std::string& name, FileHandle* file) {
  Disk& disk = TheDisk();
  if (disk.Open(name, OpenMode::kReadOnlyRegularFile, Links::kFollow, file) != 0) return false;
  int64_t size = 0;
  if (disk.Size(*file, &size) == 0 && size <= kLargestLanguageFile) return true;
  disk.Close(*file);
  return false;
}

// The first of the places that holds a file, open for reading; -1 when
// none does.
FileHandle OpenFirstFound(const std::vector<std::string>& places, std::string* found) {
  for (const std::string& name : places) {
    FileHandle file;
    if (OpenForReading(name, &file)) {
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
    error = TheDisk().Read(file, block, sizeof block, &done);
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

std::vector<std::string> LanguageFilePlaces(std::string_view executablePath) {
  std::string beside = LanguageFileName(executablePath);
  size_t slash = beside.find_last_of(PathSeparators());
  if (slash == std::string::npos) return {beside};
  // The path is the real one, links resolved: its folder's parent is found
  // by taking off the folder's own name.
  std::string folder = beside.substr(0, slash);
  size_t parentEnd = folder.find_last_of(PathSeparators());
  std::string parent = parentEnd == std::string::npos ? "" : folder.substr(0, parentEnd);
  const std::string separator(1, beside[slash]);
  return {beside, parent + separator + "share" + separator + "zuplan" + separator +
                      beside.substr(slash + 1)};
}

int WriteLanguageFile(const std::string& name) {
  Disk& disk = TheDisk();
  std::string temporary = name + "." + std::to_string(ProcessId()) + ".tmp";
  FileHandle file;
  int error = disk.Create(temporary, Links::kDoNotFollow, &file);
  if (error != 0) return error;
  const std::string content = DefaultLanguageFile();
  size_t done = 0;
  error = disk.Write(file, content.data(), content.size(), &done);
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
  std::vector<std::string> places = Places();
  std::string found;
  languageFile = OpenFirstFound(places, &found);
  if (languageFile < 0) {
    // The default is written beside the program only. Where it cannot be,
    // the built-in texts serve, without a word: the file is a convenience.
    Catalogue = BuiltinCatalogue();
    if (places.empty() || WriteLanguageFile(places.front()) != 0) return;
    if (!OpenForReading(places.front(), &languageFile)) return;
    found = places.front();
  }
  Catalogue = CatalogueFromLanguageFile(ReadFromStart(languageFile, found));
}

std::string FoundLanguageFileContent() {
  std::string found;
  FileHandle file = OpenFirstFound(Places(), &found);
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
  EndProgram(0);
}
