#include "messages/language_text.h"

#include <algorithm>

#include "platform/cp437.h"

namespace {

constexpr char kEndOfText = 26;

// The digit each section's header holds.
constexpr char kHelpSection = '1';
constexpr char kInterfaceSection = '2';
constexpr char kErrorSection = '3';
constexpr char kLetterSection = '4';
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";
constexpr char32_t kReplacementCharacter = 0xFFFD;

bool HasNonAscii(std::string_view text) {
  for (char byte : text) {
    if (static_cast<unsigned char>(byte) >= 0x80) return true;
  }
  return false;
}

// The UTF-16 text after its byte order mark as UTF-8; a half of a surrogate
// pair alone becomes the replacement character, an odd last byte is
// dropped.
std::string Utf8FromUtf16(std::string_view units, bool bigEndian) {
  std::string text;
  auto unitAt = [&](size_t at) {
    const auto first = static_cast<unsigned char>(units[at]);
    const auto second = static_cast<unsigned char>(units[at + 1]);
    return static_cast<char32_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
  };
  for (size_t at = 0; at + 1 < units.size(); at += 2) {
    char32_t unit = unitAt(at);
    if (unit >= 0xD800 && unit <= 0xDBFF && at + 3 < units.size()) {
      const char32_t low = unitAt(at + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp437::AppendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        at += 2;
        continue;
      }
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) unit = kReplacementCharacter;
    cp437::AppendUtf8(text, unit);
  }
  return text;
}

// A header is known by its second character alone.
bool IsHeader(const std::string& line, char digit) { return line.size() >= 2 && line[1] == digit; }

// Reads lines up to and including the header of the section; false when the
// text ends first.
bool FindSection(LanguageLines& lines, char digit, size_t limit) {
  while (!lines.AtEnd()) {
    if (IsHeader(lines.Next(limit), digit)) return true;
  }
  return false;
}

// The next text of section 2 or 3: empty lines and the line ";" alone are
// passed over. False when the text ends first.
bool NextText(LanguageLines& lines, std::string* slot) {
  while (!lines.AtEnd()) {
    std::string line = lines.Next(kTextLimit);
    if (line.empty() || line == ";") continue;
    *slot = std::move(line);
    return true;
  }
  return false;
}

// The next letter of section 4: empty lines and lines beginning with ";"
// are passed over.
bool NextLetter(LanguageLines& lines, char* slot) {
  while (!lines.AtEnd()) {
    std::string line = lines.Next(1);
    if (line.empty() || line[0] == ';') continue;
    *slot = line[0];
    return true;
  }
  return false;
}

}  // namespace

std::string DefaultLanguageFile() {
  std::string file;
  for (const std::string& line : BuiltinLanguageLines()) {
    file += line;
    file += "\r\n";
  }
  return file;
}

LanguageLines::LanguageLines(std::string_view file) {
  const bool littleEndian = file.starts_with(kUtf16LittleEndianMark);
  if (littleEndian || file.starts_with(kUtf16BigEndianMark)) {
    utf16AsUtf8_ = Utf8FromUtf16(file.substr(kUtf16LittleEndianMark.size()), !littleEndian);
    file = utf16AsUtf8_;
  }
  // Only a file that gave nothing before reads its lines to byte 10.
  if (file.find('\r') == std::string_view::npos) lineEnd_ = '\n';
  text_ = file.substr(0, file.find(kEndOfText));
  utf8_ = HasNonAscii(text_) && cp437::IsValidUtf8(text_);
  // The mark some editors put before UTF-8 is no character of the text.
  if (utf8_ && text_.starts_with(cp437::kUtf8ByteOrderMark))
    position_ = cp437::kUtf8ByteOrderMark.size();
}

std::string LanguageLines::Next(size_t limit) {
  if (AtEnd()) return {};
  size_t end = text_.find(lineEnd_, position_);
  if (end == std::string_view::npos) end = text_.size();
  std::string_view line = text_.substr(position_, end - position_);
  position_ = end + 1;
  if (lineEnd_ == '\r' && position_ < text_.size() && text_[position_] == '\n') ++position_;
  // Characters count after the conversion, so the limit cuts characters.
  std::string result = utf8_ ? cp437::FromUtf8(line) : std::string(line);
  if (result.size() > limit) result.resize(limit);
  return result;
}

namespace {

// Sections 2, 3 and 4 into the catalogue; how many slots the file filled.
size_t ReadCatalogue(std::string_view file, MessageCatalogue& catalogue) {
  size_t filled = 0;
  LanguageLines lines(file);
  if (!FindSection(lines, kInterfaceSection, kTextLimit)) return filled;
  for (size_t slot = kFirstInterfaceSlot; slot <= kLastInterfaceSlot; ++slot, ++filled) {
    if (!NextText(lines, &catalogue.InterfaceText[slot])) return filled;
  }
  if (!FindSection(lines, kErrorSection, kTextLimit)) return filled;
  for (size_t slot = kFirstErrorSlot; slot <= kLastErrorSlot; ++slot, ++filled) {
    if (!NextText(lines, &catalogue.ErrorText[slot])) return filled;
  }
  if (!FindSection(lines, kLetterSection, kTextLimit)) return filled;
  for (size_t slot = kFirstLetterSlot; slot <= kLastLetterSlot; ++slot, ++filled) {
    if (!NextLetter(lines, &catalogue.KeyLetter[slot])) return filled;
  }
  return filled;
}

bool IsKnownHeader(const std::string& line) {
  return line.size() >= 2 && line[1] >= kHelpSection && line[1] <= kLetterSection;
}

// A line written as a header is ("[Settings]"), whatever its second
// character.
bool LooksLikeAHeader(const std::string& line) {
  return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

}  // namespace

MessageCatalogue CatalogueFromLanguageFile(std::string_view file) {
  MessageCatalogue catalogue = BuiltinCatalogue();
  ReadCatalogue(file, catalogue);
  return catalogue;
}

LanguageFileFindings ExamineLanguageFile(std::string_view file) {
  LanguageFileFindings findings;
  MessageCatalogue catalogue = BuiltinCatalogue();
  const std::vector<std::string> help = HelpFromLanguageFile(file);
  findings.givesText =
      ReadCatalogue(file, catalogue) > 0 ||
      std::any_of(help.begin(), help.end(), [](const std::string& line) { return !line.empty(); });
  LanguageLines lines(file);
  bool inHelp = false;
  while (!lines.AtEnd()) {
    const std::string line = lines.Next(kHelpLineLimit);
    // The help's own lines are the translator's to write as they like.
    if (inHelp) {
      inHelp = line.empty() || line[0] != ';';
      continue;
    }
    if (IsKnownHeader(line)) {
      findings.hasKnownHeader = true;
      inHelp = line[1] == kHelpSection;
      continue;
    }
    auto& unknown = findings.unknownHeaders;
    if (LooksLikeAHeader(line) && unknown.size() < kUnknownHeadersNamed &&
        std::find(unknown.begin(), unknown.end(), line) == unknown.end()) {
      unknown.push_back(line);
    }
  }
  return findings;
}

std::vector<std::string> HelpFromLanguageFile(std::string_view file) {
  std::vector<std::string> help;
  LanguageLines lines(file);
  if (!FindSection(lines, kHelpSection, kHelpLineLimit)) return help;
  while (!lines.AtEnd()) {
    std::string line = lines.Next(kHelpLineLimit);
    if (!line.empty() && line[0] == ';') break;
    help.push_back(std::move(line));
  }
  return help;
}
