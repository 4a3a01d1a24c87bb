// The language-file loader on arbitrary file contents, read from the disk as
// the program reads it: it always finishes with a complete catalogue whose
// texts and letters fit their slots, a slot the file does not fill keeps its
// built-in text, the help lines fit theirs, the same bytes give the same
// catalogue, and every slot agrees with a plain reading of the rules.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/memory_console.h"
#include "fakes/memory_disk.h"
#include "messages/catalogue.h"
#include "messages/language.h"
#include "messages/language_text.h"
#include "platform/cp437.h"
#include "platform/own_program.h"
#include "program_ending.h"

namespace {

// UTF-16 units after their mark as UTF-8: a pair of surrogates is one
// character, a surrogate alone U+FFFD, an odd last byte dropped.
std::string FromUtf16(std::string_view units, bool bigEndian) {
  std::vector<char32_t> codes;
  for (size_t at = 0; at + 1 < units.size(); at += 2) {
    const auto a = static_cast<char32_t>(static_cast<unsigned char>(units[at]));
    const auto b = static_cast<char32_t>(static_cast<unsigned char>(units[at + 1]));
    codes.push_back(bigEndian ? (a << 8U | b) : (b << 8U | a));
  }
  std::string text;
  for (size_t i = 0; i < codes.size(); ++i) {
    char32_t code = codes[i];
    const bool high = code >= 0xD800 && code <= 0xDBFF;
    if (high && i + 1 < codes.size() && codes[i + 1] >= 0xDC00 && codes[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (codes[++i] - 0xDC00);
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;
    }
    cp437::AppendUtf8(text, code);
  }
  return text;
}

// The file as plain lines: a file with a UTF-16 mark read as that text;
// cut at the first byte 26; split at each 13 (a 10 right after it dropped),
// or at each 10 in a file with no 13 at all; turned from UTF-8 when the
// whole text is UTF-8 and not plain ASCII, and cut at `limit`.
std::vector<std::string> PlainLines(std::string_view file, size_t limit) {
  std::string decoded;
  if (file.starts_with("\xFF\xFE") || file.starts_with("\xFE\xFF")) {
    decoded = FromUtf16(file.substr(2), file[0] == '\xFE');
    file = decoded;
  }
  const char lineEnd = file.find('\r') == std::string_view::npos ? '\n' : '\r';
  std::string_view text = file.substr(0, file.find('\x1A'));
  bool ascii = true;
  for (char byte : text) ascii = ascii && static_cast<unsigned char>(byte) < 0x80;
  bool utf8 = !ascii && cp437::IsValidUtf8(text);
  if (utf8 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != lineEnd) {
      line += text[i];
      continue;
    }
    lines.push_back(line);
    line.clear();
    if (lineEnd == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  if (!line.empty()) lines.push_back(line);
  for (std::string& each : lines) {
    if (utf8) each = cp437::FromUtf8(each);
    if (each.size() > limit) each.resize(limit);
  }
  return lines;
}

bool IsHeader(const std::string& line, char digit) { return line.size() >= 2 && line[1] == digit; }

// The catalogue by the rules, line by line over the plain lines.
// The reference's walk through the file's lines.
struct LineWalk {
  const std::vector<std::string>& lines;
  size_t at = 0;

  bool FindHeader(char digit) {
    while (at < lines.size() && !IsHeader(lines[at], digit)) ++at;
    if (at == lines.size()) return false;
    ++at;
    return true;
  }
  bool NextText(std::string* slot) {
    while (at < lines.size() && (lines[at].empty() || lines[at] == ";")) ++at;
    if (at == lines.size()) return false;
    *slot = lines[at++];
    return true;
  }
  bool NextLetter(char* slot) {
    while (at < lines.size() && (lines[at].empty() || lines[at][0] == ';')) ++at;
    if (at == lines.size()) return false;
    *slot = lines[at++][0];
    return true;
  }
};

MessageCatalogue ReferenceCatalogue(std::string_view file) {
  MessageCatalogue catalogue = BuiltinCatalogue();
  std::vector<std::string> lines = PlainLines(file, kTextLimit);
  LineWalk walk{lines};
  if (!walk.FindHeader('2')) return catalogue;
  for (size_t slot = 1; slot <= 11; ++slot) {
    if (!walk.NextText(&catalogue.InterfaceText[slot])) return catalogue;
  }
  if (!walk.FindHeader('3')) return catalogue;
  for (size_t slot = 0; slot <= 7; ++slot) {
    if (!walk.NextText(&catalogue.ErrorText[slot])) return catalogue;
  }
  if (!walk.FindHeader('4')) return catalogue;
  for (size_t slot = 1; slot <= 5; ++slot) {
    if (!walk.NextLetter(&catalogue.KeyLetter[slot])) return catalogue;
  }
  return catalogue;
}

std::vector<std::string> ReferenceHelp(std::string_view file) {
  std::vector<std::string> lines = PlainLines(file, kHelpLineLimit);
  std::vector<std::string> help;
  size_t at = 0;
  while (at < lines.size() && !IsHeader(lines[at], '1')) ++at;
  for (++at; at < lines.size() && (lines[at].empty() || lines[at][0] != ';'); ++at) {
    help.push_back(lines[at]);
  }
  return help;
}

bool Same(const MessageCatalogue& a, const MessageCatalogue& b) {
  return a.InterfaceText == b.InterfaceText && a.ErrorText == b.ErrorText &&
         a.KeyLetter == b.KeyLetter;
}

void CheckLimits(const MessageCatalogue& catalogue) {
  for (size_t slot = 1; slot <= 11; ++slot) {
    if (catalogue.InterfaceText[slot].size() > kTextLimit)
      PropertyFailed("an interface text over 70 bytes");
  }
  for (size_t slot = 0; slot <= 7; ++slot) {
    if (catalogue.ErrorText[slot].size() > kTextLimit)
      PropertyFailed("an error text over 70 bytes");
  }
}

// The catalogue LoadLanguage makes from the file on an in-memory disk.
MessageCatalogue Load(const std::string& name, std::string_view file) {
  MemoryConsole console;
  MemoryDisk disk;
  UseConsole(&console);
  UseDisk(&disk);
  disk.AddFile(name, std::string(file));
  Catalogue = MessageCatalogue{};  // nothing left over from the last input
  Ending end = RunToEnd([] { LoadLanguage(); });
  if (end.ended) PropertyFailed("loading ended the program");
  if (disk.Get(name).data != file) PropertyFailed("the file was changed");
  UseConsole(nullptr);
  UseDisk(nullptr);
  return Catalogue;
}

std::string FileName() {
  std::string executable;
  if (ExecutablePath(&executable) != 0) PropertyFailed("no executable path");
  return LanguageFileName(executable);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The default file gives exactly the built-in catalogue.
  if (!Same(Load(FileName(), DefaultLanguageFile()), BuiltinCatalogue())) {
    PropertyFailed("the default file does not give the built-in catalogue");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 17)) return 0;
  static const std::string name = FileName();
  std::string_view file(reinterpret_cast<const char*>(data), size);

  MessageCatalogue first = Load(name, file);
  CheckLimits(first);
  if (!Same(Load(name, file), first)) PropertyFailed("the same bytes give another catalogue");
  if (!Same(first, ReferenceCatalogue(file)))
    PropertyFailed("the catalogue differs from the rules");

  std::vector<std::string> help = HelpFromLanguageFile(file);
  for (const std::string& line : help) {
    if (line.size() > kHelpLineLimit) PropertyFailed("a help line over 255 bytes");
  }
  if (help != ReferenceHelp(file)) PropertyFailed("the help differs from the rules");
  return 0;
}
