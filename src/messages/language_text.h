// The language file's content as the program reads it: bytes in, catalogue
// and help lines out, with no file and no screen involved.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "messages/catalogue.h"

inline constexpr size_t kHelpLineLimit = 255;

// The built-in content: every line followed by the line end 13, 10.
std::string DefaultLanguageFile();

// The file's lines one after another. A line ends at byte 13, and a byte 10
// right after it belongs to the line end; a lone 10 is an ordinary byte. A
// file without a single byte 13 (what a Linux editor saves) has its lines
// end at byte 10 instead. The text ends at the first byte 26 or the end of
// the file. A file that is valid UTF-8 and not plain ASCII (what today's
// editors save), or one that begins with a UTF-16 byte order mark of either
// order (Notepad's "Unicode"), has each line turned into code page 437 as
// it is read; any other file is read as it stands.
class LanguageLines {
 public:
  explicit LanguageLines(std::string_view file);
  LanguageLines(const LanguageLines&) = delete;
  LanguageLines& operator=(const LanguageLines&) = delete;

  bool AtEnd() const { return position_ >= text_.size(); }
  // The next line, at most `limit` characters of it; empty at the end.
  std::string Next(size_t limit);

 private:
  std::string utf16AsUtf8_;  // a UTF-16 file's text, which text_ then views
  std::string_view text_;
  size_t position_ = 0;
  bool utf8_ = false;
  char lineEnd_ = '\r';
};

// Sections 2, 3 and 4 over the built-in catalogue: a slot the text ends
// before keeps its built-in text or letter.
MessageCatalogue CatalogueFromLanguageFile(std::string_view file);

// What reading a file finds beyond its texts: whether it gives any text at
// all (a help line that is not empty, or a text or letter of sections 2 to
// 4), whether it holds a header of a known section, and the header lines
// ("[Interface 2]", "[Settings]") that open no section the program knows,
// each once, outside the help text, at most kUnknownHeadersNamed of them.
struct LanguageFileFindings {
  bool givesText = false;
  bool hasKnownHeader = false;
  std::vector<std::string> unknownHeaders;
};
inline constexpr size_t kUnknownHeadersNamed = 4;
LanguageFileFindings ExamineLanguageFile(std::string_view file);

// Section 1: the lines after its header, up to a line beginning with ";" or
// the end of the text.
std::vector<std::string> HelpFromLanguageFile(std::string_view file);
