#include "messages/language.h"

#include <cerrno>
#include <string>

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

std::string FileName() {
  std::string executable;
  int error = ExecutablePath(&executable);
  if (error != 0) FailAtRunTime(error, FailedOperation::kOpen);
  return LanguageFileName(executable);
}

// The file open for reading; written first when it cannot be opened, and
// then opened once more. The second failure is the run-time error report,
// so the file is written at most once.
FileHandle OpenLanguageFile() {
  std::string name = FileName();
  FileHandle file;
  if (TheDisk().Open(name, OpenMode::kReadOnly, Links::kFollow, &file) == 0) return file;
  WriteLanguageFile(name);
  int error = TheDisk().Open(name, OpenMode::kReadOnly, Links::kFollow, &file);
  if (error != 0) FailAtRunTime(error, FailedOperation::kOpen);
  return file;
}

std::string ReadFromStart(FileHandle file) {
  int error = TheDisk().Seek(file, 0);
  if (error != 0) FailAtRunTime(error, FailedOperation::kRead);
  std::string content;
  char block[16384];
  for (;;) {
    size_t done = 0;
    error = TheDisk().Read(file, block, sizeof block, &done);
    if (error != 0) FailAtRunTime(error, FailedOperation::kRead);
    content.append(block, done);
    if (done < sizeof block) return content;
  }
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

void WriteLanguageFile(const std::string& name) {
  Disk& disk = TheDisk();
  std::string temporary = name + "." + std::to_string(ProcessId()) + ".tmp";
  FileHandle file;
  int error = disk.Create(temporary, Links::kDoNotFollow, &file);
  if (error != 0) FailAtRunTime(error, FailedOperation::kOpen);
  const std::string content = DefaultLanguageFile();
  size_t done = 0;
  error = disk.Write(file, content.data(), content.size(), &done);
  bool whole = error == 0 && done == content.size();
  // On the medium before it gets its real name, so that a crash leaves no
  // empty language file behind.
  if (whole) error = disk.Sync(file);
  int closeError = disk.Close(file);
  if (error == 0) error = closeError;
  if (error != 0 || !whole) {
    disk.Remove(temporary);
    FailAtRunTime(error, FailedOperation::kWrite);  // 0: a short write
  }
  // Another run may have put the file in place meanwhile; it is kept.
  error = disk.Link(temporary, name);
  if (error == 0 || error == EEXIST) {
    disk.Remove(temporary);
    return;
  }
  // A file system without links: the file moves into place whole.
  error = disk.Rename(temporary, name);
  if (error != 0) {
    disk.Remove(temporary);
    FailAtRunTime(error, FailedOperation::kWrite);
  }
}

void LoadLanguage() {
  languageFile = OpenLanguageFile();
  Catalogue = CatalogueFromLanguageFile(ReadFromStart(languageFile));
}

void ShowHelp() {
  ShowTitle();
  // Opened again by name, from its start.
  FileHandle file = OpenLanguageFile();
  for (const std::string& line : HelpFromLanguageFile(ReadFromStart(file))) {
    WriteText(line);
    WriteLineEnd();
  }
  EndProgram(0);
}
